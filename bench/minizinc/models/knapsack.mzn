% 0/1 knapsack: n items of pseudo-random weights and profits, capacity half the total weight.
int: n;
array[1..n] of int: weight = [10 + (i * 37 + 11) mod 41 | i in 1..n];
array[1..n] of int: profit = [5 + (i * 53 + 7) mod 47 | i in 1..n];
int: capacity = sum(weight) div 2;
array[1..n] of var 0..1: take;
constraint sum(i in 1..n)(weight[i] * take[i]) <= capacity;
solve maximize sum(i in 1..n)(profit[i] * take[i]);
output ["profit \(sum(i in 1..n)(profit[i] * fix(take[i])))\n"];
