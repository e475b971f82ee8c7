% A quasigroup (Latin square) of order n with two cells given: every row and every
% column holds each of 1..n once. Written for the VORIX samples; the order comes from
% the data file (quasigroup5.dzn).
include "globals.mzn";
int: n;
array[1..n, 1..n] of var 1..n: q;
constraint forall(i in 1..n)(all_different(row(q, i)) /\ all_different(col(q, i)));
constraint q[1,1] = 3 /\ q[2,3] = 1;
solve satisfy;
