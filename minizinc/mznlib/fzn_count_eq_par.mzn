% SPDX-License-Identifier: MIT
include "vorix_count.mzn";
predicate fzn_count_eq_par(array[int] of var int: x, int: y, int: c) = vorix_count_eq(x, y, c);
