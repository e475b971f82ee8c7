% SPDX-License-Identifier: MIT
include "vorix_count.mzn";
% c <= count(x, y)
predicate fzn_count_leq(array[int] of var int: x, var int: y, var int: c) =
    if is_fixed(y) then vorix_count_ge(x, fix(y), c)
    else c <= sum(i in index_set(x)) (x[i] == y) endif;
