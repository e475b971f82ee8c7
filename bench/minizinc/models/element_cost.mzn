% Thirty different items from three hundred, each at the cost a table gives it, within a
% budget: each cost is an array_int_element over 300 indices and 300 values.
include "globals.mzn";
int: n = 30;
int: m = 300;
array[1..m] of int: cost = [(i * 7919) mod 1000 | i in 1..m];
array[1..n] of var 1..m: x;
array[1..n] of var 0..999: c;
constraint forall(i in 1..n)(c[i] = cost[x[i]]);
constraint alldifferent(x);
constraint forall(i in 1..n - 1)(x[i] < x[i + 1]);
constraint sum(c) <= 3000;
solve satisfy;
