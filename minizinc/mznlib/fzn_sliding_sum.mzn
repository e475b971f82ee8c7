% SPDX-License-Identifier: MIT
% Each window's sum bounded on its own, not through running sums: over 0/1 variables each
% bound is one at-most or at-least node of the window (running sums of 0..n make pairs by
% the thousand per car on long sequences).
predicate fzn_sliding_sum(int: low, int: up, int: seq, array[int] of var int: vs) =
    let { int: lx = min(index_set(vs));
          int: ux = max(index_set(vs));
        } in
        forall (i in lx .. ux - seq + 1) (
            sum (j in i .. i + seq - 1) (vs[j]) <= up /\
            sum (j in i .. i + seq - 1) (vs[j]) >= low
        );
