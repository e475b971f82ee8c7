% Golomb ruler of m marks: the marks increase from 0, all differences distinct; minimise the
% length.
int: m;
int: n = m * m;
array[1..m] of var 0..n: mark;
array[1..(m * (m - 1)) div 2] of var 1..n: differences =
    [mark[j] - mark[i] | i in 1..m, j in i + 1..m];
constraint mark[1] = 0;
constraint forall(i in 1..m - 1)(mark[i] < mark[i + 1]);
constraint forall(d in differences)(d > 0);
include "alldifferent.mzn";
constraint alldifferent(differences);
constraint differences[1] < differences[(m * (m - 1)) div 2];
solve minimize mark[m];
output ["length \(mark[m]): \(mark)\n"];
