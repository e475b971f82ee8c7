% SPDX-License-Identifier: MIT
% Each step of the automaton is one table over (state, symbol, next state) holding the
% transitions that do not fail: no flat index into the transition matrix (an auxiliary
% variable of states x symbols values tied to both by pairs) and no element over it.
predicate fzn_regular(array[int] of var int: x, int: Q, int: S,
                      array[int,int] of int: d, int: q0, set of int: F) =
    let {
        int: m = min(index_set(x));
        int: n = max(index_set(x)) + 1;
        array[m..n] of var 1..Q: a;
        int: moves = sum (q in 1..Q, s in 1..S) (bool2int(d[q, s] > 0));
        array[1..moves, 1..3] of int: step = array2d(1..moves, 1..3,
            [ [q, s, d[q, s]][k] | q in 1..Q, s in 1..S where d[q, s] > 0, k in 1..3 ]);
    } in
        a[m] = q0 /\
        forall (i in index_set(x)) (fzn_table_int([a[i], x[i], a[i + 1]], step)) /\
        a[n] in F;
