% SPDX-License-Identifier: MIT
% Over 0/1 variables each window's sum is bounded on its own, which makes one at-most and one
% at-least node per window; the standard decomposition's running sums (0..n each) make
% thousands of pairs per step. Other variables keep the running sums.
predicate fzn_sliding_sum(int: low, int: up, int: seq, array[int] of var int: vs) =
    let { int: lx = min(index_set(vs));
          int: ux = max(index_set(vs));
        } in
    if lb_array(vs) >= 0 /\ ub_array(vs) <= 1 then
        forall (i in lx .. ux - seq + 1) (
            sum (j in i .. i + seq - 1) (vs[j]) <= up /\
            sum (j in i .. i + seq - 1) (vs[j]) >= low
        )
    else
        let { array[lx - 1 .. ux] of var int: S } in
        S[lx - 1] = 0 /\
        forall (i in lx .. ux) (S[i] = vs[i] + S[i - 1]) /\
        forall (i in lx - 1 .. ux - seq) (S[i] <= S[i + seq] - low /\ S[i + seq] <= S[i] + up)
    endif;
