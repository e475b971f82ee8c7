% SPDX-License-Identifier: MIT
include "vorix_count.mzn";
predicate fzn_count_leq_par(array[int] of var int: x, int: y, int: c) = vorix_count_ge(x, y, c);
