% SPDX-License-Identifier: MIT
% A matrix read at two variable indices stays one constraint over both: a flat index
% computed from them would be an auxiliary variable of rows x columns values, tied to each
% index by thousands of pairs.
predicate vorix_array_var_int_element2d(var int: row, var int: column, array[int] of var int: x,
                                        int: row_base, int: column_base, int: columns, var int: c);
predicate vorix_array_var_bool_element2d(var int: row, var int: column,
                                         array[int] of var bool: x, int: row_base,
                                         int: column_base, int: columns, var bool: c);

predicate array_var_int_element2d_nonshifted(var int: idx1, var int: idx2,
                                             array[int,int] of var int: x, var int: c) =
    vorix_array_var_int_element2d(idx1, idx2, array1d(x), min(index_set_1of2(x)),
                                  min(index_set_2of2(x)), card(index_set_2of2(x)), c);

predicate array_var_bool_element2d_nonshifted(var int: idx1, var int: idx2,
                                              array[int,int] of var bool: x, var bool: c) =
    vorix_array_var_bool_element2d(idx1, idx2, array1d(x), min(index_set_1of2(x)),
                                   min(index_set_2of2(x)), card(index_set_2of2(x)), c);

% Float and set matrices are refused by the solver anyway: as the standard library has them.
predicate array_var_float_element2d_nonshifted(var int: idx1, var int: idx2,
                                               array[int,int] of var float: x, var float: c) =
    let {
        int: dim = card(index_set_2of2(x));
        int: min_flat = min(index_set_1of2(x)) * dim + min(index_set_2of2(x)) - 1;
    } in array_var_float_element_nonshifted((idx1 * dim + idx2 - min_flat)::domain, array1d(x), c);

predicate array_var_set_element2d_nonshifted(var int: idx1, var int: idx2,
                                             array[int,int] of var set of int: x,
                                             var set of int: c) =
    let {
        int: dim = card(index_set_2of2(x));
        int: min_flat = min(index_set_1of2(x)) * dim + min(index_set_2of2(x)) - 1;
    } in array_var_set_element_nonshifted((idx1 * dim + idx2 - min_flat)::domain, array1d(x), c);
