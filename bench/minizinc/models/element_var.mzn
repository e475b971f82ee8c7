% b is a with its entries put in increasing order, 20 apart: each b[i] = a[p[i]] is an
% array_var_int_element over 40 variables of 1000 values.
include "globals.mzn";
int: n = 40;
array[1..n] of var 0..999: a;
array[1..n] of var 1..n: p;
array[1..n] of var 0..999: b;
constraint forall(i in 1..n)(b[i] = a[p[i]]);
constraint alldifferent(p);
constraint forall(i in 1..n - 1)(b[i] + 20 <= b[i + 1]);
solve satisfy;
