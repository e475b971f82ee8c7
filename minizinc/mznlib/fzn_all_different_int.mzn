% SPDX-License-Identifier: MIT
% Kept whole: one at-most node per shared value.
predicate fzn_all_different_int(array[int] of var int: x);
