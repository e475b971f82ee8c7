% SPDX-License-Identifier: MIT
include "vorix_count.mzn";
predicate fzn_count_geq_par(array[int] of var int: x, int: y, int: c) = vorix_count_le(x, y, c);
