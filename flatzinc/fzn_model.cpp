// SPDX-License-Identifier: MIT
#include "flatzinc/fzn_model.h"

#include "flatzinc/fzn_arithmetic.h"
#include "flatzinc/fzn_bounds.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

using Ranges = std::vector<std::pair<long long, long long>>;

struct BuildError : std::runtime_error {
    int line;
    BuildError(int at, const std::string& what) : std::runtime_error(what), line(at) {}
};

// What a name of the file stands for.
struct Symbol {
    enum class Kind { Int, Bool, Set, Float, IntArray, SetArray, Var, VarArray };
    Kind kind = Kind::Int;
    bool boolean = false;          // Bool parameters, bool variables and arrays of them
    long long value = 0;           // Int, Bool
    Ranges set;                    // Set
    std::vector<long long> values; // IntArray (bools as 0/1)
    std::vector<Ranges> sets;      // SetArray
    std::vector<FdVar> vars;       // Var (one), VarArray
};

// The number of values from lo to hi: up to 2^64, which a long long cannot hold.
__int128 width(long long lo, long long hi) {
    return hi < lo ? 0 : __int128(hi) - lo + 1;
}

std::string decimal(__int128 v) {
    if (v < 0) return "-" + decimal(-v);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v > 0);
    return digits;
}

long long count_values(const Ranges& r, int line) {
    __int128 n = 0; // a file's ranges are far fewer than 2^64: the sum fits
    for (const auto& range : r)
        n += width(range.first, range.second);
    if (n > FZN_MAX_DOMAIN)
        throw BuildError(line, "a domain or set of " + decimal(n) + " values, more than the " +
                                   std::to_string(FZN_MAX_DOMAIN) + " allowed");
    return static_cast<long long>(n);
}

std::vector<FdValue> expand(const Ranges& r, int line) {
    std::vector<FdValue> values;
    values.reserve(static_cast<std::size_t>(count_values(r, line)));
    for (const auto& range : r) {
        // counted, not run up to hi: hi may be the largest long long
        const long long n = static_cast<long long>(width(range.first, range.second));
        for (long long k = 0; k < n; ++k)
            values.push_back(range.first + k);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

bool contains(const Ranges& r, long long v) {
    for (const auto& range : r)
        if (range.first <= v && v <= range.second) return true;
    return false;
}

// A constraint name split into its base and its form: "int_le_reif" is int_le, reified.
enum class Form { Plain, Reif, Imp };

class Builder {
  public:
    Builder(const std::string& source, FlatZincModel& out) : source_(source), out_(out) {}

    void build(const FznFile& file) {
        implied_ = implied_bounds(file);
        for (const FznDecl& d : file.decls)
            note_output_elements(d);
        for (const FznDecl& d : file.decls)
            declare(d);
        // a constraint written twice (500,000 identical int_le) is recorded once
        std::unordered_set<std::string> seen;
        for (const FznConstraint& c : file.constraints) {
            std::string key = c.name;
            for (const FznExpr& a : c.args)
                append_key(a, key);
            if (seen.insert(std::move(key)).second) constrain(c);
        }
        goal(file.solve);
    }

  private:
    // An expression as text that tells every two different ones apart (annotations aside).
    static void append_key(const FznExpr& e, std::string& key) {
        key += '(';
        key += std::to_string(static_cast<int>(e.kind));
        key += ' ';
        switch (e.kind) {
        case FznExpr::Kind::Bool:
        case FznExpr::Kind::Int:
            key += std::to_string(e.number);
            break;
        case FznExpr::Kind::Float: {
            char exact[40];
            std::snprintf(exact, sizeof exact, "%a", e.real);
            key += exact;
            break;
        }
        case FznExpr::Kind::Set:
            for (const auto& range : e.set)
                key += std::to_string(range.first) + ".." + std::to_string(range.second) + ",";
            break;
        case FznExpr::Kind::Access:
            key +=
                std::to_string(e.name.size()) + ":" + e.name + "[" + std::to_string(e.number) + "]";
            break;
        case FznExpr::Kind::Name:
        case FznExpr::Kind::String:
        case FznExpr::Kind::Array:
        case FznExpr::Kind::Call: // the length first: a string may hold any character
            key += std::to_string(e.name.size()) + ":" + e.name;
            for (const FznExpr& item : e.items)
                append_key(item, key);
            break;
        }
        key += ')';
    }

    // Declarations

    // Variables that appear in an output array are output variables too.
    void note_output_elements(const FznDecl& d) {
        if (!d.type.array || !d.type.var || !d.assigned || !has_annotation(d, "output_array"))
            return;
        for (const FznExpr& e : d.value.items)
            if (e.kind == FznExpr::Kind::Name) printed_.insert(e.name);
    }

    static const FznExpr* annotation(const FznDecl& d, const char* name) {
        for (const FznExpr& a : d.annotations)
            if ((a.kind == FznExpr::Kind::Name || a.kind == FznExpr::Kind::Call) && a.name == name)
                return &a;
        return nullptr;
    }
    static bool has_annotation(const FznDecl& d, const char* name) {
        return annotation(d, name) != nullptr;
    }

    void define(const std::string& name, Symbol s, int line) {
        if (!symbols_.emplace(name, std::move(s)).second)
            throw BuildError(line, "'" + name + "' is declared twice");
    }

    void declare(const FznDecl& d) {
        const FznType& t = d.type;
        if (t.base == FznType::Base::Float) {
            if (t.var) throw BuildError(d.line, "float variable '" + d.name + "' is not supported");
            Symbol s;
            s.kind = Symbol::Kind::Float;
            define(d.name, s, d.line);
            return;
        }
        if (t.base == FznType::Base::SetOfInt && t.var)
            throw BuildError(d.line, "set variable '" + d.name + "' is not supported");
        if (!t.var) {
            declare_parameter(d);
            return;
        }
        if (t.array)
            declare_var_array(d);
        else
            declare_var(d);
    }

    void declare_parameter(const FznDecl& d) {
        if (!d.assigned) throw BuildError(d.line, "parameter '" + d.name + "' has no value");
        const FznType& t = d.type;
        Symbol s;
        s.boolean = t.base == FznType::Base::Bool;
        if (t.array) {
            if (d.value.kind != FznExpr::Kind::Array)
                throw BuildError(d.line, "array '" + d.name + "' is not given as [...]");
            if (static_cast<long long>(d.value.items.size()) != t.size)
                throw BuildError(d.line, "array '" + d.name + "' has " +
                                             std::to_string(d.value.items.size()) +
                                             " elements, not " + std::to_string(t.size));
            if (t.base == FznType::Base::SetOfInt) {
                s.kind = Symbol::Kind::SetArray;
                for (const FznExpr& e : d.value.items)
                    s.sets.push_back(par_set(e));
            } else {
                s.kind = Symbol::Kind::IntArray;
                for (const FznExpr& e : d.value.items)
                    s.values.push_back(typed(par_int(e), s.boolean, d));
            }
        } else if (t.base == FznType::Base::SetOfInt) {
            s.kind = Symbol::Kind::Set;
            s.set = par_set(d.value);
        } else {
            s.kind = s.boolean ? Symbol::Kind::Bool : Symbol::Kind::Int;
            s.value = typed(par_int(d.value), s.boolean, d);
        }
        define(d.name, std::move(s), d.line);
    }

    // A value given to a Boolean is true or false (read as 1 or 0): `var bool: b = 3` is a
    // type error, not a model without solutions.
    static long long typed(long long value, bool boolean, const FznDecl& d) {
        if (boolean && value != 0 && value != 1)
            throw BuildError(d.line, "'" + d.name + "' is a bool, and " + std::to_string(value) +
                                         " is not");
        return value;
    }

    std::vector<FdValue> domain_of(const FznDecl& d) {
        if (d.type.base == FznType::Base::Bool) return {0, 1};
        Ranges ranges = d.type.domain.set;
        if (!d.type.has_domain) {
            auto it = implied_.find(d.name);
            if (it == implied_.end())
                throw BuildError(d.line,
                                 "variable '" + d.name +
                                     "' is a var int without bounds, which is not supported");
            ranges = {it->second};
        }
        // counted before a value is stored: the refusal costs nothing
        total_values_ += count_values(ranges, d.line);
        if (total_values_ > FZN_MAX_TOTAL_VALUES)
            throw BuildError(d.line, "the domains together have more than " +
                                         std::to_string(FZN_MAX_TOTAL_VALUES) + " values");
        return expand(ranges, d.line);
    }

    void declare_var(const FznDecl& d) {
        const bool boolean = d.type.base == FznType::Base::Bool;
        const bool output = has_annotation(d, "output_var") || printed_.count(d.name);
        const bool introduced = has_annotation(d, "var_is_introduced");
        Symbol s;
        s.kind = Symbol::Kind::Var;
        s.boolean = boolean;
        FdVar v = -1;
        if (d.assigned &&
            (d.value.kind == FznExpr::Kind::Name || d.value.kind == FznExpr::Kind::Access)) {
            // an alias: the same variable under a second name, kept within this one's domain
            v = var(d.value);
            if (boolean || d.type.has_domain) restrict_to(v, domain_of(d), d.name, d.line);
        } else if (d.assigned) {
            const long long value = typed(par_int(d.value), boolean, d);
            std::vector<FdValue> domain{value};
            if (!boolean && !d.type.has_domain) {
                // a fixed var int needs no bounds
            } else {
                const std::vector<FdValue> allowed = domain_of(d);
                if (!std::binary_search(allowed.begin(), allowed.end(), value)) domain.clear();
            }
            v = out_.model.add_var(introduced ? std::string() : d.name, domain, output);
        } else {
            v = out_.model.add_var(introduced ? std::string() : d.name, domain_of(d), output);
        }
        s.vars.push_back(v);
        define(d.name, s, d.line);
        if (has_annotation(d, "output_var")) {
            FznOutput o;
            o.name = d.name;
            o.boolean = boolean;
            o.vars.push_back(v);
            add_output(std::move(o));
        }
    }

    void restrict_to(FdVar v, std::vector<FdValue> domain, const std::string& why, int line) {
        auto values = std::make_shared<std::vector<FdValue>>(std::move(domain));
        out_.model.relation(
            {v},
            [values](const FdValue* x) {
                return std::binary_search(values->begin(), values->end(), x[0]);
            },
            where(why, line));
    }

    void declare_var_array(const FznDecl& d) {
        if (!d.assigned || d.value.kind != FznExpr::Kind::Array)
            throw BuildError(d.line, "array of variables '" + d.name + "' is not given as [...]");
        if (static_cast<long long>(d.value.items.size()) != d.type.size)
            throw BuildError(d.line, "array '" + d.name + "' has " +
                                         std::to_string(d.value.items.size()) + " elements, not " +
                                         std::to_string(d.type.size));
        Symbol s;
        s.kind = Symbol::Kind::VarArray;
        s.boolean = d.type.base == FznType::Base::Bool;
        for (const FznExpr& e : d.value.items)
            s.vars.push_back(var(e));
        if (const FznExpr* a = annotation(d, "output_array")) {
            FznOutput o;
            o.name = d.name;
            o.boolean = s.boolean;
            o.vars = s.vars;
            if (a->items.size() != 1 || a->items[0].kind != FznExpr::Kind::Array)
                throw BuildError(d.line, "output_array needs a list of index sets");
            __int128 cells = 1; // at most 2^20 times what the array holds
            for (const FznExpr& dim : a->items[0].items) {
                if (dim.kind != FznExpr::Kind::Set || dim.set.size() != 1)
                    throw BuildError(d.line, "output_array needs index sets lo..hi");
                const auto range = dim.set[0];
                const __int128 cells_of_dim = width(range.first, range.second);
                if (cells_of_dim > FZN_MAX_DOMAIN)
                    throw BuildError(d.line, "output_array: an index set of " +
                                                 decimal(cells_of_dim) + " values, more than the " +
                                                 std::to_string(FZN_MAX_DOMAIN) + " allowed");
                cells *= cells_of_dim;
                if (cells > __int128(d.type.size) + 1) break;
                o.dims.push_back(range);
            }
            if (cells != d.type.size || o.dims.size() != a->items[0].items.size())
                throw BuildError(d.line, "output_array's index sets do not match the " +
                                             std::to_string(d.type.size) + " elements of '" +
                                             d.name + "'");
            add_output(std::move(o));
        }
        define(d.name, std::move(s), d.line);
    }

    void add_output(FznOutput o) {
        for (FdVar v : o.vars)
            if (decided_.insert(v).second) out_.decisions.push_back(v);
        out_.outputs.push_back(std::move(o));
    }

    void goal(const FznSolve& solve) {
        if (solve.goal == FznSolve::Goal::Satisfy) return;
        const FdVar objective = var(solve.objective);
        out_.model.set_goal(solve.goal == FznSolve::Goal::Minimize ? FdModel::Goal::Minimize
                                                                   : FdModel::Goal::Maximize,
                            objective);
    }

    // Arguments

    const Symbol& symbol(const FznExpr& e) {
        auto it = symbols_.find(e.name);
        if (it == symbols_.end()) throw BuildError(e.line, "'" + e.name + "' is not declared");
        return it->second;
    }

    // A parameter integer (or Boolean as 0/1).
    long long par_int(const FznExpr& e) {
        switch (e.kind) {
        case FznExpr::Kind::Int:
        case FznExpr::Kind::Bool:
            return e.number;
        case FznExpr::Kind::Name: {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::Int || s.kind == Symbol::Kind::Bool) return s.value;
            break;
        }
        case FznExpr::Kind::Access: {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::IntArray) return s.values.at(index(s.values.size(), e));
            break;
        }
        default:
            break;
        }
        throw BuildError(e.line, "expected an integer or Boolean parameter");
    }

    std::size_t index(std::size_t size, const FznExpr& e) {
        if (e.number < 1 || static_cast<unsigned long long>(e.number) > size)
            throw BuildError(e.line, e.name + "[" + std::to_string(e.number) + "] is outside 1.." +
                                         std::to_string(size));
        return static_cast<std::size_t>(e.number - 1);
    }

    Ranges par_set(const FznExpr& e) {
        if (e.kind == FznExpr::Kind::Set) return e.set;
        if (e.kind == FznExpr::Kind::Name) {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::Set) return s.set;
        }
        if (e.kind == FznExpr::Kind::Access) {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::SetArray) return s.sets.at(index(s.sets.size(), e));
        }
        throw BuildError(e.line, "expected a set of integers");
    }

    std::vector<long long> par_ints(const FznExpr& e) {
        if (e.kind == FznExpr::Kind::Array) {
            std::vector<long long> values;
            for (const FznExpr& item : e.items)
                values.push_back(par_int(item));
            return values;
        }
        if (e.kind == FznExpr::Kind::Name) {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::IntArray) return s.values;
        }
        throw BuildError(e.line, "expected an array of integer parameters");
    }

    // A variable, or a constant given where a variable may be.
    FdVar var(const FznExpr& e) {
        switch (e.kind) {
        case FznExpr::Kind::Int:
        case FznExpr::Kind::Bool:
            return out_.model.constant(e.number);
        case FznExpr::Kind::Name: {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::Var) return s.vars.front();
            if (s.kind == Symbol::Kind::Int || s.kind == Symbol::Kind::Bool)
                return out_.model.constant(s.value);
            break;
        }
        case FznExpr::Kind::Access: {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::VarArray) return s.vars.at(index(s.vars.size(), e));
            if (s.kind == Symbol::Kind::IntArray)
                return out_.model.constant(s.values.at(index(s.values.size(), e)));
            break;
        }
        default:
            break;
        }
        throw BuildError(e.line, "expected an integer or Boolean variable");
    }

    std::vector<FdVar> vars(const FznExpr& e) {
        if (e.kind == FznExpr::Kind::Array) {
            std::vector<FdVar> list;
            for (const FznExpr& item : e.items)
                list.push_back(var(item));
            return list;
        }
        if (e.kind == FznExpr::Kind::Name) {
            const Symbol& s = symbol(e);
            if (s.kind == Symbol::Kind::VarArray) return s.vars;
            if (s.kind == Symbol::Kind::IntArray) {
                std::vector<FdVar> list;
                for (long long v : s.values)
                    list.push_back(out_.model.constant(v));
                return list;
            }
        }
        throw BuildError(e.line, "expected an array of variables");
    }

    // Constraints

    std::string where(const std::string& name, int line) const {
        return name + " (" + source_ + ":" + std::to_string(line) + ")";
    }

    static void split(const std::string& name, std::string& base, Form& form) {
        auto ends = [&](const char* suffix) {
            const std::string s(suffix);
            return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
        };
        base = name;
        form = Form::Plain;
        if (ends("_reif")) {
            base = name.substr(0, name.size() - 5);
            form = Form::Reif;
        } else if (ends("_imp")) {
            base = name.substr(0, name.size() - 4);
            form = Form::Imp;
        }
    }

    void arity(const FznConstraint& c, std::size_t n) {
        if (c.args.size() != n)
            throw BuildError(c.line, "constraint '" + c.name + "' takes " + std::to_string(n) +
                                         " arguments, not " + std::to_string(c.args.size()));
    }

    // sum coefs * xs rel rhs, plain or (half-)reified by the last argument.
    void linear(const FznConstraint& c, Form form, std::vector<FdValue> coefs,
                std::vector<FdVar> xs, FdRel rel, FdValue rhs, std::size_t reif_arg) {
        if (coefs.size() != xs.size())
            throw BuildError(c.line,
                             "constraint '" + c.name + "': " + std::to_string(coefs.size()) +
                                 " coefficients for " + std::to_string(xs.size()) + " variables");
        const std::string origin = where(c.name, c.line);
        if (form == Form::Plain)
            out_.model.linear(std::move(coefs), std::move(xs), rel, rhs, origin);
        else
            out_.model.linear_reif(std::move(coefs), std::move(xs), rel, rhs,
                                   var(c.args.at(reif_arg)), form == Form::Imp, origin);
    }

    void relation(const FznConstraint& c, std::vector<FdVar> scope,
                  std::function<bool(const FdValue*)> holds) {
        out_.model.relation(std::move(scope), std::move(holds), where(c.name, c.line));
    }

    // The builtins: one handler per name, the forms it has and its arguments. A name is
    // looked up once: "_reif" or "_imp" taken off the end, then "fzn_" off the front of a
    // global; a reified form takes the Boolean as one more argument.
    enum Forms : unsigned { PLAIN = 1, REIF = 2, IMP = 4, EVERY_FORM = PLAIN | REIF | IMP };
    using Handler = void (Builder::*)(const FznConstraint&, const std::string& base, Form);
    struct Builtin {
        Handler handler;
        unsigned forms;
        int arity;   // of the plain form; -1: the handler checks it
        bool global; // may be written with the fzn_ prefix
    };

    static const std::map<std::string, Builtin>& builtins() {
        static const std::map<std::string, Builtin> table = [] {
            std::map<std::string, Builtin> t;
            for (const char* rel : {"eq", "ne", "lt", "le"}) {
                t[std::string("int_") + rel] = {&Builder::compare, EVERY_FORM, 2, false};
                t[std::string("bool_") + rel] = {&Builder::compare, EVERY_FORM, 2, false};
                t[std::string("int_lin_") + rel] = {&Builder::int_lin, EVERY_FORM, 3, false};
            }
            for (const char* op : {"bool_and", "bool_or", "bool_xor"})
                t[op] = {&Builder::bool_op, EVERY_FORM, -1, false};
            for (const char* op : {"array_bool_and", "array_bool_or"})
                t[op] = {&Builder::array_bool_op, EVERY_FORM, -1, false};
            t["set_in"] = {&Builder::set_in, EVERY_FORM, 2, false};
            t["int_plus"] = {&Builder::int_plus, PLAIN, 3, false};
            for (const char* op :
                 {"int_times", "int_div", "int_mod", "int_min", "int_max", "int_pow"})
                t[op] = {&Builder::arithmetic, PLAIN, 3, false};
            t["int_abs"] = {&Builder::int_abs, PLAIN, 2, false};
            t["array_int_minimum"] = {&Builder::extremum, PLAIN, 2, false};
            t["array_int_maximum"] = {&Builder::extremum, PLAIN, 2, false};
            t["bool2int"] = {&Builder::bool2int, PLAIN, 2, false};
            t["bool_not"] = {&Builder::bool_not, PLAIN, 2, false};
            t["bool_clause"] = {&Builder::bool_clause, PLAIN, 2, false};
            t["array_bool_xor"] = {&Builder::array_bool_xor, PLAIN, 1, false};
            t["bool_lin_eq"] = {&Builder::bool_lin, PLAIN, 3, false};
            t["bool_lin_le"] = {&Builder::bool_lin, PLAIN, 3, false};
            t["array_int_element"] = {&Builder::element, PLAIN, 3, false};
            t["array_bool_element"] = {&Builder::element, PLAIN, 3, false};
            t["array_var_int_element"] = {&Builder::element_var, PLAIN, 3, false};
            t["array_var_bool_element"] = {&Builder::element_var, PLAIN, 3, false};
            t["vorix_array_var_int_element2d"] = {&Builder::element2d, PLAIN, 7, false};
            t["vorix_array_var_bool_element2d"] = {&Builder::element2d, PLAIN, 7, false};
            // globals, as MiniZinc names them with or without fzn_
            t["all_different_int"] = {&Builder::all_different, PLAIN, 1, true};
            t["among"] = {&Builder::among, PLAIN, 3, true};
            for (const char* count :
                 {"at_most_int", "at_least_int", "exactly_int", "at_most", "at_least", "exactly"})
                t[count] = {&Builder::count, PLAIN, 3, true};
            for (const char* count : {"vorix_count_eq", "vorix_count_le", "vorix_count_ge"})
                t[count] = {&Builder::count_var, PLAIN, 3, true};
            for (const char* gcc : {"global_cardinality", "global_cardinality_closed"})
                t[gcc] = {&Builder::global_cardinality, PLAIN, 3, true};
            for (const char* gcc :
                 {"global_cardinality_low_up", "global_cardinality_low_up_closed"})
                t[gcc] = {&Builder::global_cardinality_low_up, PLAIN, 4, true};
            t["table_int"] = {&Builder::table, PLAIN, 2, true};
            t["table_bool"] = {&Builder::table, PLAIN, 2, true};
            return t;
        }();
        return table;
    }

    void constrain(const FznConstraint& c) {
        std::string base;
        Form form;
        split(c.name, base, form);
        auto it = builtins().find(base);
        if (it == builtins().end() && base.rfind("fzn_", 0) == 0) {
            it = builtins().find(base.substr(4));
            if (it != builtins().end() && !it->second.global) it = builtins().end();
        }
        if (it == builtins().end())
            throw BuildError(c.line, "constraint '" + c.name + "' is not supported");
        const Builtin& b = it->second;
        const unsigned wanted = form == Form::Plain ? PLAIN : form == Form::Reif ? REIF : IMP;
        if (!(b.forms & wanted))
            throw BuildError(c.line, "constraint '" + c.name + "' is not supported (" + it->first +
                                         " is, without " + (form == Form::Reif ? "_reif" : "_imp") +
                                         ")");
        if (b.arity >= 0) arity(c, static_cast<std::size_t>(b.arity) + (form != Form::Plain));
        (this->*b.handler)(c, it->first, form);
    }

    static FdRel rel_named(const std::string& base) {
        static const std::map<std::string, FdRel> rels = {
            {"eq", FdRel::Eq}, {"ne", FdRel::Ne}, {"lt", FdRel::Lt}, {"le", FdRel::Le}};
        return rels.at(base.substr(base.rfind('_') + 1));
    }

    // int_eq, int_le, bool_lt, ... and their reified forms: a - b rel 0
    void compare(const FznConstraint& c, const std::string& base, Form form) {
        linear(c, form, {1, -1}, {var(c.args[0]), var(c.args[1])}, rel_named(base), 0, 2);
    }

    void int_lin(const FznConstraint& c, const std::string& base, Form form) {
        linear(c, form, par_ints(c.args[0]), vars(c.args[1]), rel_named(base), par_int(c.args[2]),
               3);
    }

    // (a, b, r): r <-> a op b (bool_xor(a, b) alone: a != b); _imp: r -> a op b
    void bool_op(const FznConstraint& c, const std::string& base, Form form) {
        const bool pair = base == "bool_xor" && c.args.size() == 2 && form == Form::Plain;
        if (!pair) arity(c, 3);
        const Form as = pair ? Form::Plain : form == Form::Imp ? Form::Imp : Form::Reif;
        const FdVar a = var(c.args[0]), b = var(c.args[1]);
        if (base == "bool_xor")
            linear(c, as, {1, -1}, {a, b}, FdRel::Ne, 0, 2);
        else
            linear(c, as, {1, 1}, {a, b}, FdRel::Ge, base == "bool_and" ? 2 : 1, 2);
    }

    void array_bool_op(const FznConstraint& c, const std::string& base, Form form) {
        arity(c, 2);
        std::vector<FdVar> xs = vars(c.args[0]);
        const FdValue need = base == "array_bool_and" ? static_cast<FdValue>(xs.size()) : 1;
        linear(c, form == Form::Imp ? Form::Imp : Form::Reif, std::vector<FdValue>(xs.size(), 1),
               xs, FdRel::Ge, need, 1);
    }

    void set_in(const FznConstraint& c, const std::string&, Form form) {
        auto set = std::make_shared<Ranges>(par_set(c.args[1]));
        if (form == Form::Plain) {
            relation(c, {var(c.args[0])}, [set](const FdValue* x) { return contains(*set, x[0]); });
            return;
        }
        const bool implied = form == Form::Imp;
        relation(c, {var(c.args[0]), var(c.args[2])}, [set, implied](const FdValue* x) {
            const bool in = contains(*set, x[0]);
            return implied ? (!x[1] || in) : (in == (x[1] != 0));
        });
    }

    void int_plus(const FznConstraint& c, const std::string&, Form) {
        out_.model.linear({1, 1, -1}, {var(c.args[0]), var(c.args[1]), var(c.args[2])}, FdRel::Eq,
                          0, where(c.name, c.line));
    }

    // z = x op y as MiniZinc defines op (fzn_arithmetic.h): no z where it is undefined. A
    // min or max is a constraint of its own kind.
    void arithmetic(const FznConstraint& c, const std::string& base, Form) {
        using Op = std::optional<long long> (*)(long long, long long);
        static const std::map<std::string, Op> ops = {{"int_times", fzn_times},
                                                      {"int_div", fzn_div},
                                                      {"int_mod", fzn_mod},
                                                      {"int_pow", fzn_pow}};
        if (base == "int_min" || base == "int_max")
            return out_.model.min_max({var(c.args[0]), var(c.args[1])}, base == "int_max",
                                      var(c.args[2]), where(c.name, c.line));
        const Op op = ops.at(base);
        relation(c, {var(c.args[0]), var(c.args[1]), var(c.args[2])}, [op](const FdValue* x) {
            const std::optional<long long> z = op(x[0], x[1]);
            return z && *z == x[2];
        });
    }

    // m = min (max) of xs.
    void extremum(const FznConstraint& c, const std::string& base, Form) {
        const std::vector<FdVar> xs = vars(c.args[1]);
        if (xs.empty()) throw BuildError(c.line, "constraint '" + c.name + "' over no variables");
        out_.model.min_max(xs, base == "array_int_maximum", var(c.args[0]), where(c.name, c.line));
    }

    void int_abs(const FznConstraint& c, const std::string&, Form) {
        relation(c, {var(c.args[0]), var(c.args[1])}, [](const FdValue* x) {
            const std::optional<long long> z = fzn_abs(x[0]);
            return z && *z == x[1];
        });
    }

    void bool2int(const FznConstraint& c, const std::string&, Form) {
        out_.model.linear({1, -1}, {var(c.args[0]), var(c.args[1])}, FdRel::Eq, 0,
                          where(c.name, c.line));
    }

    void bool_not(const FznConstraint& c, const std::string&, Form) {
        out_.model.linear({1, 1}, {var(c.args[0]), var(c.args[1])}, FdRel::Eq, 1,
                          where(c.name, c.line));
    }

    void bool_clause(const FznConstraint& c, const std::string&, Form) {
        out_.model.clause(vars(c.args[0]), vars(c.args[1]), where(c.name, c.line));
    }

    // An odd number of xs true: a chain of exclusive ors through introduced Booleans.
    void array_bool_xor(const FznConstraint& c, const std::string&, Form) {
        const std::vector<FdVar> xs = vars(c.args[0]);
        FdModel& m = out_.model;
        if (xs.empty()) throw BuildError(c.line, "array_bool_xor of no Booleans never holds");
        FdVar acc = xs[0];
        for (std::size_t i = 1; i < xs.size(); ++i) {
            const FdVar next = m.add_bool("");
            relation(c, {acc, xs[i], next},
                     [](const FdValue* x) { return ((x[0] != 0) != (x[1] != 0)) == (x[2] != 0); });
            acc = next;
        }
        m.linear({1}, {acc}, FdRel::Eq, 1, where(c.name, c.line));
    }

    void bool_lin(const FznConstraint& c, const std::string& base, Form) {
        std::vector<FdValue> coefs = par_ints(c.args[0]);
        std::vector<FdVar> xs = vars(c.args[1]);
        if (coefs.size() != xs.size())
            throw BuildError(c.line, "constraint '" + c.name +
                                         "': coefficients and variables differ in number");
        coefs.push_back(-1);
        xs.push_back(var(c.args[2]));
        out_.model.linear(coefs, xs, base == "bool_lin_eq" ? FdRel::Eq : FdRel::Le, 0,
                          where(c.name, c.line));
    }

    void element(const FznConstraint& c, const std::string&, Form) {
        out_.model.element(var(c.args[0]), par_ints(c.args[1]), 1, var(c.args[2]),
                           where(c.name, c.line));
    }

    void element_var(const FznConstraint& c, const std::string&, Form) {
        out_.model.element_var(var(c.args[0]), vars(c.args[1]), 1, var(c.args[2]),
                               where(c.name, c.line));
    }

    void element2d(const FznConstraint& c, const std::string&, Form) {
        const FdValue columns = par_int(c.args[5]);
        if (columns <= 0)
            throw BuildError(c.line, "constraint '" + c.name + "': rows of " +
                                         std::to_string(columns) + " entries");
        out_.model.element_var2d(var(c.args[0]), var(c.args[1]), vars(c.args[2]),
                                 par_int(c.args[3]), par_int(c.args[4]), columns, var(c.args[6]),
                                 where(c.name, c.line));
    }

    void all_different(const FznConstraint& c, const std::string&, Form) {
        out_.model.all_different(vars(c.args[0]), where(c.name, c.line));
    }

    void among(const FznConstraint& c, const std::string&, Form) {
        out_.model.count_var(vars(c.args[1]), expand(par_set(c.args[2]), c.line), FdRel::Eq,
                             var(c.args[0]), where(c.name, c.line));
    }

    void count(const FznConstraint& c, const std::string& base, Form) {
        const FdRel r = base.rfind("at_most", 0) == 0    ? FdRel::Le
                        : base.rfind("at_least", 0) == 0 ? FdRel::Ge
                                                         : FdRel::Eq;
        out_.model.count(vars(c.args[1]), {par_int(c.args[2])}, r, par_int(c.args[0]),
                         where(c.name, c.line));
    }

    void count_var(const FznConstraint& c, const std::string& base, Form) {
        const FdRel r = base == "vorix_count_eq"   ? FdRel::Eq
                        : base == "vorix_count_le" ? FdRel::Le
                                                   : FdRel::Ge;
        out_.model.count_var(vars(c.args[0]), {par_int(c.args[1])}, r, var(c.args[2]),
                             where(c.name, c.line));
    }

    void global_cardinality(const FznConstraint& c, const std::string& base, Form) {
        const std::vector<FdVar> xs = vars(c.args[0]);
        const std::vector<long long> cover = par_ints(c.args[1]);
        const std::vector<FdVar> counts = vars(c.args[2]);
        if (cover.size() != counts.size())
            throw BuildError(c.line,
                             "constraint '" + c.name + "': cover and counts differ in length");
        for (std::size_t i = 0; i < cover.size(); ++i)
            out_.model.count_var(xs, {cover[i]}, FdRel::Eq, counts[i], where(c.name, c.line));
        if (base == "global_cardinality_closed") closed(c, xs, cover);
    }

    void global_cardinality_low_up(const FznConstraint& c, const std::string& base, Form) {
        const std::vector<FdVar> xs = vars(c.args[0]);
        const std::vector<long long> cover = par_ints(c.args[1]);
        const std::vector<long long> low = par_ints(c.args[2]);
        const std::vector<long long> up = par_ints(c.args[3]);
        if (cover.size() != low.size() || cover.size() != up.size())
            throw BuildError(c.line,
                             "constraint '" + c.name + "': cover and bounds differ in length");
        const std::string origin = where(c.name, c.line);
        for (std::size_t i = 0; i < cover.size(); ++i) {
            out_.model.count(xs, {cover[i]}, FdRel::Ge, low[i], origin);
            out_.model.count(xs, {cover[i]}, FdRel::Le, up[i], origin);
        }
        if (base == "global_cardinality_low_up_closed") closed(c, xs, cover);
    }

    void table(const FznConstraint& c, const std::string&, Form) {
        const std::vector<FdVar> xs = vars(c.args[0]);
        const std::vector<long long> flat = par_ints(c.args[1]);
        if (xs.empty() || flat.size() % xs.size())
            throw BuildError(c.line, "constraint '" + c.name + "': " + std::to_string(flat.size()) +
                                         " table entries are not rows of " +
                                         std::to_string(xs.size()));
        std::vector<std::vector<FdValue>> tuples;
        for (std::size_t at = 0; at < flat.size(); at += xs.size())
            tuples.emplace_back(flat.begin() + at, flat.begin() + at + xs.size());
        out_.model.table(xs, std::move(tuples), true, where(c.name, c.line));
    }

    // Every x takes a value of cover.
    void closed(const FznConstraint& c, const std::vector<FdVar>& xs,
                const std::vector<long long>& cover) {
        std::vector<FdValue> values(cover.begin(), cover.end());
        std::sort(values.begin(), values.end());
        for (FdVar x : xs)
            restrict_to(x, values, c.name, c.line);
    }

    const std::string& source_;
    FlatZincModel& out_;
    std::unordered_map<std::string, Symbol> symbols_;
    std::map<std::string, std::pair<long long, long long>> implied_; // bounds of var int
    std::set<std::string> printed_; // names of variables printed through an output array
    std::set<FdVar> decided_;       // output variables already in out_.decisions
    long long total_values_ = 0;
};

} // namespace

bool build_flatzinc(const FznFile& file, const std::string& source, FlatZincModel& out,
                    std::string& error) {
    out = FlatZincModel();
    try {
        Builder(source, out).build(file);
    } catch (const BuildError& e) {
        error = source + ":" + std::to_string(e.line) + ": " + e.what();
        return false;
    } catch (const std::out_of_range& e) {
        error = source + ": " + e.what();
        return false;
    }
    return true;
}

bool read_flatzinc(const std::string& path, FlatZincModel& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    // a file's size is known before a byte is read: one too large is refused at once
    struct stat about {};
    if (stat(path.c_str(), &about) == 0 && S_ISREG(about.st_mode) &&
        static_cast<unsigned long long>(about.st_size) > FZN_MAX_TEXT_BYTES) {
        error = path + ": " + fzn_too_large(static_cast<unsigned long long>(about.st_size), true);
        return false;
    }
    FznFile file;
    return parse_fzn(in, path, file, error) && build_flatzinc(file, path, out, error);
}
