// SPDX-License-Identifier: MIT
#include "xcsp3/xcsp3_model.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <set>

#include "xcsp3/xcsp3_expr.h"
#include "xcsp3/xcsp3_text.h"

namespace {

struct XVar {
    std::string name;
    std::vector<long long> values; // sorted, distinct
};

struct ArrayDecl {
    std::vector<std::size_t> dims; // size of each dimension
    std::size_t first = 0;         // index of element [0][0]...
};

// One constraint to translate once every domain is final.
struct Pending {
    pugi::xml_node node;
    std::size_t args = 0; // 1 + the index of its group's arguments, 0 outside a group
    std::string origin;   // "sum (t.xml: constraint c3)"
};

// An entry of a list: a variable or an integer.
struct Term {
    bool is_var = true;
    std::size_t var = 0;
    long long value = 0;
};

// "(op,operand)" of sum, count, nValues, minimum and maximum.
struct Condition {
    FdRel rel = FdRel::Eq;
    bool in_range = false; // (in,lo..hi)
    bool on_var = false;   // the operand is a variable
    std::size_t var = 0;
    long long k = 0, lo = 0, hi = 0;
};

std::vector<long long> sorted_distinct(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

bool has(const std::vector<long long>& sorted, long long v) {
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

// Estimated bytes of what the reader keeps (conversion_budget.h).
constexpr double VALUE_BYTES = 48; // a domain value, and its name in the map
double tuple_bytes(std::size_t arity) {
    return 64 + 8.0 * static_cast<double>(arity);
}
double variable_bytes(std::size_t name_length, std::size_t values) {
    return 64 + 2.0 * static_cast<double>(name_length) + VALUE_BYTES * static_cast<double>(values);
}
constexpr double CONSTRAINT_BYTES = 256; // a recorded constraint and its origin

// "12", "-3", or a range "1..5".
bool is_integer_word(const std::string& w) {
    const auto number = [](const std::string& n) {
        const std::size_t sign = !n.empty() && (n[0] == '-' || n[0] == '+') ? 1 : 0;
        return n.size() > sign &&
               std::all_of(n.begin() + static_cast<std::ptrdiff_t>(sign), n.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    const std::size_t dots = w.find("..");
    return dots == std::string::npos ? number(w)
                                     : number(w.substr(0, dots)) && number(w.substr(dots + 2));
}

class Reader {
  public:
    Reader(Xcsp3Model& out, const std::string& xml, const std::string& source, double limit)
        : out_(out), model_(out.model), source_(source), budget_(limit) {
        for (std::size_t i = 0; i < xml.size(); ++i)
            if (xml[i] == '\n') newlines_.push_back(i);
    }

    void declare(pugi::xml_node variables);
    // The constraints the children of <constraints> expand to, counted without building them
    // (refused beyond XCSP3_LIMIT, or nested deeper than XCSP3_MAX_NESTING).
    void count(pugi::xml_node constraints);
    void collect(pugi::xml_node node, std::size_t args, const std::string& group, int depth = 0);
    void build();
    void refuse_objective(pugi::xml_node objective) const {
        throw Xcsp3Refusal("cspconv writes satisfaction problems; the objective " +
                           describe(objective) + " (" + where(objective, "objective") +
                           ") is not converted");
    }
    double used() const { return budget_.used(); }

  private:
    void charge(double bytes, const std::string& what) {
        if (!budget_.spend(bytes)) throw Xcsp3Refusal(what + ": " + budget_.refusal());
    }
    double instances(pugi::xml_node node, int depth) const;

    // Declarations
    void add_variable(const std::string& name, const std::vector<long long>& values,
                      bool charged = false);
    std::vector<std::size_t> expand(const std::string& list, const std::string& what) const;
    void expand_array(const std::string& token, const std::string& what,
                      std::vector<std::size_t>& out) const;
    std::vector<Term> terms(const std::string& list, const std::string& what) const;
    std::size_t variable(const std::string& name, const std::string& what) const;

    // Places and texts
    std::string describe(pugi::xml_node node) const;
    std::string where(pugi::xml_node node, const char* noun = "constraint") const;
    std::string text_of(pugi::xml_node node, const char* child, std::size_t args);
    std::string own_text(pugi::xml_node node, std::size_t args);
    std::string list_text(pugi::xml_node node, std::size_t args);
    void only_children(pugi::xml_node node, std::initializer_list<const char*> known) const;
    Condition condition(const std::string& text, const std::string& what) const;

    // Read as they come: they shrink domains
    void extension_tuples(pugi::xml_node node, std::size_t args, std::vector<std::size_t>& scope,
                          std::set<std::vector<long long>>& tuples, bool& supports);
    void shrink(std::size_t var, const std::vector<long long>& kept, const std::string& what);
    bool unary_extension(pugi::xml_node node, std::size_t args);
    void instantiation(pugi::xml_node node, std::size_t args);

    // Translated once the domains are final
    void translate(const Pending& p);
    FdVar term_var(const Term& t) {
        return t.is_var ? static_cast<FdVar>(t.var) : model_.constant(t.value);
    }
    std::vector<FdVar> vars_of(const std::vector<std::size_t>& list) const {
        return std::vector<FdVar>(list.begin(), list.end());
    }
    const std::vector<FdValue>& domain(FdVar v) const {
        return model_.vars()[static_cast<std::size_t>(v)].domain;
    }
    FdVar introduce(std::vector<FdValue> values, const std::string& what) {
        charge(variable_bytes(0, values.size()), what);
        return model_.add_var("", std::move(values));
    }
    void relation2(FdVar a, FdVar b, std::function<bool(FdValue, FdValue)> pred,
                   const std::string& origin);
    void linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdValue offset,
                const Condition& c, const std::string& what, const std::string& origin);
    void extension(const Pending& p);
    void intension(const Pending& p);
    void all_different(const Pending& p);
    void sum(const Pending& p);
    void count_constraint(const Pending& p);
    void element(const Pending& p);
    void cardinality(const Pending& p);
    void ordered(const Pending& p, bool all_equal);
    void layered(const Pending& p, bool mdd);
    void channel(const Pending& p);
    void extremum(const Pending& p, bool minimum);
    void n_values(const Pending& p);

    Xcsp3Model& out_;
    FdModel& model_;
    const std::string& source_;
    std::vector<std::size_t> newlines_;          // byte offsets of the text's line ends
    std::vector<XVar> vars_;                     // every declared variable, in order
    std::map<std::string, std::size_t> by_name_; // simple variables and array elements
    std::map<std::string, ArrayDecl> arrays_;    // arrays by id
    struct GroupArgs {
        std::vector<std::string> words; // %0, %1, ...
        std::size_t rest = 0;           // the first of %...
    };
    std::vector<GroupArgs> args_; // the <args> of group instances
    std::vector<Pending> pending_;
    ConversionBudget budget_;
};

void Reader::add_variable(const std::string& name, const std::vector<long long>& values,
                          bool charged) {
    if (values.empty()) throw Xcsp3Refusal("variable " + name + " has an empty domain");
    if (vars_.size() >= XCSP3_LIMIT) throw Xcsp3Refusal("too many variables");
    if (!charged) charge(variable_bytes(name.size(), values.size()), "variable " + name);
    by_name_[name] = vars_.size();
    vars_.push_back(XVar{name, values});
}

void Reader::declare(pugi::xml_node variables) {
    for (pugi::xml_node decl : variables.children()) {
        if (decl.type() != pugi::node_element) continue;
        const std::string kind = decl.name(), id = decl.attribute("id").value();
        const std::string type = decl.attribute("type").value();
        if (id.empty()) throw Xcsp3Refusal("a <" + kind + "> without an id");
        // The map separates names and values by white space.
        if (std::any_of(id.begin(), id.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
            throw Xcsp3Refusal("the name \"" + id + "\" holds white space");
        if (by_name_.count(id) || arrays_.count(id))
            throw Xcsp3Refusal("the name " + id + " is declared twice");
        if (!type.empty() && type != "integer")
            throw Xcsp3Refusal("variable " + id + " of type " + type +
                               " is not supported (integer variables are)");
        if (kind == "var") {
            const std::string as = decl.attribute("as").value();
            if (!as.empty()) {
                const auto other = by_name_.find(as);
                if (other == by_name_.end())
                    throw Xcsp3Refusal("variable " + id + " is declared as the unknown " + as);
                add_variable(id, vars_[other->second].values);
            } else {
                add_variable(
                    id, sorted_distinct(parse_integers(decl.text().get(), "the domain of " + id)));
            }
        } else if (kind == "array") {
            if (decl.child("domain"))
                throw Xcsp3Refusal("array " + id +
                                   " has domains per element (<domain for=...>), not supported");
            ArrayDecl a;
            a.first = vars_.size();
            std::size_t elements = 1;
            const std::string size = decl.attribute("size").value();
            for (std::size_t at = 0; at < size.size();) {
                const std::size_t close = size.find(']', at);
                if (size[at] != '[' || close == std::string::npos)
                    throw Xcsp3Refusal("array " + id + ": size \"" + size + "\" is not [n][m]...");
                const std::vector<long long> n =
                    parse_integers(size.substr(at + 1, close - at - 1), "the size of " + id);
                if (n.size() != 1 || n[0] < 1 || static_cast<std::size_t>(n[0]) > XCSP3_LIMIT)
                    throw Xcsp3Refusal("array " + id + ": size \"" + size + "\" is not [n][m]...");
                a.dims.push_back(static_cast<std::size_t>(n[0]));
                elements *= a.dims.back();
                if (elements > XCSP3_LIMIT) throw Xcsp3Refusal("array " + id + " is too large");
                at = close + 1;
            }
            if (a.dims.empty()) throw Xcsp3Refusal("array " + id + " has no size");
            const std::vector<long long> values =
                sorted_distinct(parse_integers(decl.text().get(), "the domain of " + id));
            // Every element is counted before the first is made.
            charge(static_cast<double>(elements) *
                       variable_bytes(id.size() + 8 * a.dims.size(), values.size()),
                   "array " + id);
            for (std::size_t e = 0; e < elements; ++e) {
                std::string name = id;
                for (std::size_t d = a.dims.size(), rest = e; d-- > 0;) {
                    name.insert(id.size(), "[" + std::to_string(rest % a.dims[d]) + "]");
                    rest /= a.dims[d];
                }
                add_variable(name, values, true);
            }
            arrays_[id] = a;
        } else {
            throw Xcsp3Refusal("the declaration <" + kind + "> is not supported");
        }
    }
}

void Reader::expand_array(const std::string& token, const std::string& what,
                          std::vector<std::size_t>& out) const {
    const std::string id = token.substr(0, token.find('['));
    const auto array = arrays_.find(id);
    if (array == arrays_.end()) throw Xcsp3Refusal(what + ": unknown array " + id);
    const ArrayDecl& a = array->second;
    // One index range per dimension: "" for all, "i", or "i..j".
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t at = id.size(); at < token.size();) {
        const std::size_t close = token.find(']', at);
        if (token[at] != '[' || close == std::string::npos || ranges.size() >= a.dims.size())
            throw Xcsp3Refusal(what + ": \"" + token + "\" does not name elements of " + id);
        const std::string part = token.substr(at + 1, close - at - 1);
        const std::size_t dim = a.dims[ranges.size()];
        if (part.empty()) {
            ranges.push_back({0, dim - 1});
        } else {
            const std::vector<long long> idx = parse_integers(part, what);
            if (idx.empty() || idx.front() < 0 || static_cast<std::size_t>(idx.back()) >= dim)
                throw Xcsp3Refusal(what + ": index " + part + " is outside array " + id);
            ranges.push_back(
                {static_cast<std::size_t>(idx.front()), static_cast<std::size_t>(idx.back())});
        }
        at = close + 1;
    }
    if (ranges.size() != a.dims.size())
        throw Xcsp3Refusal(what + ": \"" + token + "\" does not name elements of " + id);
    std::vector<std::size_t> cur;
    for (const auto& r : ranges)
        cur.push_back(r.first);
    for (;;) {
        std::size_t flat = 0;
        for (std::size_t d = 0; d < cur.size(); ++d)
            flat = flat * a.dims[d] + cur[d];
        out.push_back(a.first + flat);
        if (out.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many variables");
        std::size_t d = cur.size();
        while (d-- > 0 && cur[d] == ranges[d].second)
            cur[d] = ranges[d].first;
        if (d == static_cast<std::size_t>(-1)) break;
        ++cur[d];
    }
}

std::vector<std::size_t> Reader::expand(const std::string& list, const std::string& what) const {
    std::vector<std::size_t> out;
    for (const std::string& token : split_words(list)) {
        if (token.find('[') != std::string::npos) {
            expand_array(token, what, out);
            continue;
        }
        const auto v = by_name_.find(token);
        if (v != by_name_.end()) {
            out.push_back(v->second);
        } else if (arrays_.count(token)) {
            throw Xcsp3Refusal(what + ": " + token + " is an array; name its elements (" + token +
                               "[] or " + token + "[i])");
        } else {
            throw Xcsp3Refusal(what + ": \"" + token + "\" is not a declared variable");
        }
    }
    return out;
}

std::vector<Term> Reader::terms(const std::string& list, const std::string& what) const {
    std::vector<Term> out;
    for (const std::string& token : split_words(list)) {
        if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' ||
            token[0] == '+') {
            for (long long v : parse_integers(token, what))
                out.push_back(Term{false, 0, v});
        } else {
            for (std::size_t v : expand(token, what))
                out.push_back(Term{true, v, 0});
        }
        if (out.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many terms");
    }
    return out;
}

std::size_t Reader::variable(const std::string& name, const std::string& what) const {
    const std::vector<std::size_t> v = expand(name, what);
    if (v.size() != 1) throw Xcsp3Refusal(what + ": \"" + name + "\" is not one variable");
    return v[0];
}

double Reader::instances(pugi::xml_node node, int depth) const {
    const std::string kind = node.name();
    if (kind != "block" && kind != "group") return 1;
    if (depth >= XCSP3_MAX_NESTING)
        throw Xcsp3Refusal("<block> and <group> are nested more than " +
                           std::to_string(XCSP3_MAX_NESTING) + " deep");
    double total = 0;
    if (kind == "block") {
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) total += instances(child, depth + 1);
        return total;
    }
    double args = 0;
    for (pugi::xml_node a = node.child("args"); a; a = a.next_sibling("args"))
        ++args;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && std::string(child.name()) != "args")
            total += args * instances(child, depth + 1);
    return total;
}

void Reader::count(pugi::xml_node constraints) {
    double total = 0;
    for (pugi::xml_node c : constraints.children())
        if (c.type() == pugi::node_element) total += instances(c, 0);
    if (total > static_cast<double>(XCSP3_LIMIT))
        throw Xcsp3Refusal("the constraints expand to " +
                           (total < 1e15 ? std::to_string(static_cast<long long>(total))
                                         : std::string("far more than a million")) +
                           " constraints, more than the limit of a million");
}

std::string Reader::describe(pugi::xml_node node) const {
    std::string what = std::string("<") + node.name();
    if (node.attribute("id")) what += std::string(" id=\"") + node.attribute("id").value() + "\"";
    return what + ">";
}

std::string Reader::where(pugi::xml_node node, const char* noun) const {
    if (node.attribute("id")) return source_ + ": " + noun + " " + node.attribute("id").value();
    const std::ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return source_;
    const std::size_t line =
        static_cast<std::size_t>(
            std::lower_bound(newlines_.begin(), newlines_.end(), static_cast<std::size_t>(offset)) -
            newlines_.begin()) +
        1;
    return source_ + ": line " + std::to_string(line);
}

std::string Reader::text_of(pugi::xml_node node, const char* child, std::size_t args) {
    const std::string text = node.child(child).text().get();
    if (!args) return text;
    std::string substituted = substitute(text, args_[args - 1].words, args_[args - 1].rest);
    charge(static_cast<double>(substituted.size()), describe(node));
    return substituted;
}

std::string Reader::own_text(pugi::xml_node node, std::size_t args) {
    std::string text;
    for (pugi::xml_node part : node.children())
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
            text += std::string(part.value()) + ' ';
    if (!args) return text;
    std::string substituted = substitute(text, args_[args - 1].words, args_[args - 1].rest);
    charge(static_cast<double>(substituted.size()), describe(node));
    return substituted;
}

std::string Reader::list_text(pugi::xml_node node, std::size_t args) {
    if (node.child("list")) {
        if (node.child("list").next_sibling("list"))
            throw Xcsp3Refusal(describe(node) + " over several lists is not supported");
        const pugi::xml_node list = node.child("list");
        for (pugi::xml_attribute a : list.attributes())
            if (std::string(a.name()) != "startIndex")
                throw Xcsp3Refusal(describe(node) + ": the attribute " + a.name() +
                                   " of <list> is not supported");
        return text_of(node, "list", args);
    }
    return own_text(node, args);
}

void Reader::only_children(pugi::xml_node node, std::initializer_list<const char*> known) const {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::none_of(known.begin(), known.end(),
                         [&](const char* k) { return std::string(k) == child.name(); }))
            throw Xcsp3Refusal(describe(node) + ": the element <" + child.name() +
                               "> is not supported there");
    }
}

Condition Reader::condition(const std::string& text, const std::string& what) const {
    std::string op, operand;
    split_condition(text, op, operand, what);
    Condition c;
    static const std::pair<const char*, FdRel> rels[] = {{"lt", FdRel::Lt}, {"le", FdRel::Le},
                                                         {"ge", FdRel::Ge}, {"gt", FdRel::Gt},
                                                         {"eq", FdRel::Eq}, {"ne", FdRel::Ne}};
    bool known = false;
    for (const auto& r : rels)
        if (op == r.first) {
            c.rel = r.second;
            known = true;
        }
    if (op == "in") {
        const std::size_t dots = operand.find("..");
        if (dots == std::string::npos)
            throw Xcsp3Refusal(what + ": the condition (in,...) needs a range a..b");
        c.in_range = true;
        c.lo = parse_integers(operand.substr(0, dots), what).at(0);
        c.hi = parse_integers(operand.substr(dots + 2), what).at(0);
        return c;
    }
    if (!known)
        throw Xcsp3Refusal(what + ": the operator " + op +
                           " is not supported (lt, le, ge, gt, eq, ne and in are)");
    if (std::isdigit(static_cast<unsigned char>(operand[0])) || operand[0] == '-' ||
        operand[0] == '+') {
        const std::vector<long long> k = parse_integers(operand, what + " (the condition's value)");
        if (k.size() != 1) throw Xcsp3Refusal(what + ": the condition's value is not one integer");
        c.k = k[0];
    } else {
        c.on_var = true;
        c.var = variable(operand, what);
    }
    return c;
}

// ---------------------------------------------------------------- read as they come

void Reader::extension_tuples(pugi::xml_node node, std::size_t args,
                              std::vector<std::size_t>& scope,
                              std::set<std::vector<long long>>& tuples, bool& supports) {
    const std::string what = describe(node);
    only_children(node, {"list", "supports", "conflicts"});
    if (!node.child("list")) throw Xcsp3Refusal(what + " has no <list>");
    supports = static_cast<bool>(node.child("supports"));
    if (supports == static_cast<bool>(node.child("conflicts")))
        throw Xcsp3Refusal(what + " needs exactly one of <supports> and <conflicts>");
    const std::vector<std::size_t> list = expand(text_of(node, "list", args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    charge(8.0 * static_cast<double>(list.size()), what);
    const std::vector<std::vector<long long>> written =
        parse_tuples(text_of(node, supports ? "supports" : "conflicts", args), list.size(), what);
    charge(tuple_bytes(list.size()) * static_cast<double>(written.size()), what);

    // The distinct variables, and the tuples over them: stars expanded, tuples that give one
    // variable two values or a value outside its domain left out (they can never apply).
    std::vector<std::size_t> position; // list position -> scope position
    for (std::size_t v : list) {
        const auto at = std::find(scope.begin(), scope.end(), v);
        position.push_back(static_cast<std::size_t>(at - scope.begin()));
        if (at == scope.end()) scope.push_back(v);
    }
    const double partial_bytes = tuple_bytes(scope.size());
    for (const std::vector<long long>& t : written) {
        std::vector<std::vector<long long>> partial{std::vector<long long>(scope.size(), STAR)};
        for (std::size_t p = 0; p < t.size() && !partial.empty(); ++p) {
            const std::vector<long long>& domain = vars_[list[p]].values;
            std::vector<std::vector<long long>> next;
            for (std::vector<long long>& u : partial) {
                long long& cell = u[position[p]];
                if (t[p] == STAR) {
                    if (cell != STAR) {
                        next.push_back(u);
                        continue;
                    }
                    charge(partial_bytes * static_cast<double>(domain.size()), what);
                    for (long long v : domain) {
                        cell = v;
                        next.push_back(u);
                    }
                } else if (has(domain, t[p]) && (cell == STAR || cell == t[p])) {
                    cell = t[p];
                    next.push_back(u);
                }
                if (next.size() + tuples.size() > XCSP3_LIMIT)
                    throw Xcsp3Refusal(what + ": its stars expand to over a million tuples");
            }
            partial.swap(next);
        }
        tuples.insert(partial.begin(), partial.end());
    }
    charge(partial_bytes * static_cast<double>(tuples.size()), what);
}

void Reader::shrink(std::size_t var, const std::vector<long long>& kept, const std::string& what) {
    vars_[var].values = kept;
    if (kept.empty())
        throw Xcsp3Refusal(what + " leaves variable " + vars_[var].name +
                           " no value, so the instance has no solution");
}

bool Reader::unary_extension(pugi::xml_node node, std::size_t args) {
    if (!node.child("list")) throw Xcsp3Refusal(describe(node) + " has no <list>");
    std::vector<std::size_t> list = expand(text_of(node, "list", args), describe(node));
    std::sort(list.begin(), list.end());
    if (list.empty() || list.front() != list.back()) return false;
    std::vector<std::size_t> scope;
    std::set<std::vector<long long>> tuples;
    bool supports = true;
    extension_tuples(node, args, scope, tuples, supports);
    std::vector<long long> kept;
    for (long long v : vars_[scope[0]].values)
        if (tuples.count({v}) == static_cast<std::size_t>(supports)) kept.push_back(v);
    shrink(scope[0], kept, describe(node));
    return true;
}

void Reader::instantiation(pugi::xml_node node, std::size_t args) {
    const std::string what = describe(node);
    only_children(node, {"list", "values"});
    const std::vector<std::size_t> list = expand(list_text(node, args), what);
    const std::vector<long long> values = parse_integers(text_of(node, "values", args), what);
    if (values.size() != list.size())
        throw Xcsp3Refusal(what + ": " + std::to_string(values.size()) + " values for " +
                           std::to_string(list.size()) + " variables");
    for (std::size_t i = 0; i < list.size(); ++i)
        shrink(list[i],
               has(vars_[list[i]].values, values[i]) ? std::vector<long long>{values[i]}
                                                     : std::vector<long long>{},
               what);
}

// The nesting was counted (and bounded) by count() before: the recursion here is at most
// XCSP3_MAX_NESTING deep.
void Reader::collect(pugi::xml_node node, std::size_t args, const std::string& group, int depth) {
    const std::string kind = node.name();
    if (depth > XCSP3_MAX_NESTING)
        throw Xcsp3Refusal("<block> and <group> are nested more than " +
                           std::to_string(XCSP3_MAX_NESTING) + " deep");
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string name = a.name();
        if (name != "id" && name != "class" && name != "note")
            throw Xcsp3Refusal(describe(node) + ": the attribute " + name + " is not supported (" +
                               where(node) + ")");
    }
    if (kind == "block") {
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) collect(child, args, group, depth + 1);
        return;
    }
    if (kind == "group") {
        // A group inside a group takes the arguments of its own <args>.
        pugi::xml_node templ;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element && std::string(child.name()) != "args") {
                if (templ) throw Xcsp3Refusal(describe(node) + " holds more than one constraint");
                templ = child;
            }
        if (!templ) throw Xcsp3Refusal(describe(node) + " holds no constraint");
        const std::string group_where = node.attribute("id")
                                            ? std::string("group ") + node.attribute("id").value()
                                            : where(node).substr(source_.size() + 2);
        // %... stands for the arguments after the highest %i of the whole template.
        struct Highest : pugi::xml_tree_walker {
            std::size_t rest = 0;
            bool for_each(pugi::xml_node& n) override {
                if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                    rest = std::max(rest, arguments_used(n.value()));
                return true;
            }
        } highest;
        templ.traverse(highest);
        const std::size_t rest = highest.rest;
        std::size_t number = 0;
        for (pugi::xml_node a : node.children("args")) {
            std::vector<std::string> words = split_words(a.text().get());
            double bytes = 32;
            for (const std::string& w : words)
                bytes += 32 + static_cast<double>(w.size());
            charge(bytes, describe(node));
            args_.push_back(GroupArgs{std::move(words), rest});
            collect(templ, args_.size(), group_where + ", <args> " + std::to_string(++number),
                    depth + 1);
        }
        return;
    }
    if (kind == "extension" && unary_extension(node, args)) return;
    if (kind == "instantiation") {
        instantiation(node, args);
        return;
    }
    static const char* const KINDS[] = {"extension", "intension", "allDifferent", "allEqual",
                                        "sum",       "count",     "nValues",      "cardinality",
                                        "element",   "minimum",   "maximum",      "ordered",
                                        "regular",   "mdd",       "channel"};
    if (std::none_of(std::begin(KINDS), std::end(KINDS), [&](const char* k) { return kind == k; }))
        throw Xcsp3Refusal("the constraint " + describe(node) + " (" + where(node) +
                           ") is not supported (extension, intension, allDifferent, allEqual, "
                           "sum, count, nValues, cardinality, element, minimum, maximum, "
                           "ordered, instantiation, regular, mdd, channel, group and block are)");
    const std::string place = group.empty() ? where(node) : source_ + ": " + group;
    Pending p{node, args, kind + " (" + place + ")"};
    charge(CONSTRAINT_BYTES + static_cast<double>(p.origin.size()), describe(node));
    pending_.push_back(std::move(p));
}

// ---------------------------------------------------------------- translated at the end

void Reader::build() {
    for (const XVar& v : vars_) {
        if (v.values.size() > XCSP3_MAX_DOMAIN)
            throw Xcsp3Refusal("variable " + v.name + " has " + std::to_string(v.values.size()) +
                               " values; a CSP file allows at most " +
                               std::to_string(XCSP3_MAX_DOMAIN));
        model_.add_var(v.name, std::vector<FdValue>(v.values.begin(), v.values.end()), true);
    }
    for (const Pending& p : pending_)
        translate(p);
}

void Reader::translate(const Pending& p) {
    const std::string kind = p.node.name();
    if (kind == "extension") return extension(p);
    if (kind == "intension") return intension(p);
    if (kind == "allDifferent") return all_different(p);
    if (kind == "allEqual") return ordered(p, true);
    if (kind == "ordered") return ordered(p, false);
    if (kind == "sum") return sum(p);
    if (kind == "count") return count_constraint(p);
    if (kind == "element") return element(p);
    if (kind == "cardinality") return cardinality(p);
    if (kind == "regular") return layered(p, false);
    if (kind == "mdd") return layered(p, true);
    if (kind == "channel") return channel(p);
    if (kind == "minimum") return extremum(p, true);
    if (kind == "maximum") return extremum(p, false);
    if (kind == "nValues") return n_values(p);
}

void Reader::relation2(FdVar a, FdVar b, std::function<bool(FdValue, FdValue)> pred,
                       const std::string& origin) {
    charge(CONSTRAINT_BYTES, origin);
    if (a == b)
        model_.relation(
            {a}, [pred](const FdValue* v) { return pred(v[0], v[0]); }, origin);
    else
        model_.relation(
            {a, b}, [pred](const FdValue* v) { return pred(v[0], v[1]); }, origin);
}

// sum coefs[i]*vars[i] + offset, compared by the condition; a variable twice gets one term.
void Reader::linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdValue offset,
                    const Condition& c, const std::string& what, const std::string& origin) {
    if (c.on_var) {
        coefs.push_back(-1);
        vars.push_back(static_cast<FdVar>(c.var));
    }
    std::map<FdVar, FdValue> merged;
    for (std::size_t i = 0; i < vars.size(); ++i)
        if (__builtin_add_overflow(merged[vars[i]], coefs[i], &merged[vars[i]]))
            throw Xcsp3Refusal(what + ": a coefficient beyond 64-bit integers");
    coefs.clear();
    vars.clear();
    for (const auto& [v, k] : merged)
        if (k != 0) {
            vars.push_back(v);
            coefs.push_back(k);
        }
    charge(CONSTRAINT_BYTES + 16.0 * static_cast<double>(vars.size()), what);
    const auto post = [&](FdRel rel, FdValue bound) {
        FdValue rhs = 0;
        if (__builtin_sub_overflow(bound, offset, &rhs))
            throw Xcsp3Refusal(what + ": its bound is beyond 64-bit integers");
        if (vars.empty()) {
            const bool holds = rel == FdRel::Eq   ? 0 == rhs
                               : rel == FdRel::Ne ? 0 != rhs
                               : rel == FdRel::Lt ? 0 < rhs
                               : rel == FdRel::Le ? 0 <= rhs
                               : rel == FdRel::Gt ? 0 > rhs
                                                  : 0 >= rhs;
            if (!holds)
                throw Xcsp3Refusal(what + " can never hold, so the instance has no solution");
            out_.notes.push_back(what + " always holds and was left out");
            return;
        }
        model_.linear(coefs, vars, rel, rhs, origin);
    };
    if (c.in_range) {
        post(FdRel::Ge, c.lo);
        post(FdRel::Le, c.hi);
    } else {
        post(c.rel, c.on_var ? 0 : c.k);
    }
}

void Reader::extension(const Pending& p) {
    std::vector<std::size_t> scope;
    std::set<std::vector<long long>> tuples;
    bool supports = true;
    extension_tuples(p.node, p.args, scope, tuples, supports);
    std::vector<std::vector<FdValue>> rows;
    for (const std::vector<long long>& t : tuples)
        rows.emplace_back(t.begin(), t.end());
    charge(CONSTRAINT_BYTES + tuple_bytes(scope.size()) * static_cast<double>(rows.size()),
           describe(p.node));
    model_.table(vars_of(scope), std::move(rows), supports, p.origin);
}

void Reader::intension(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"function"});
    const std::string text =
        p.node.child("function") ? text_of(p.node, "function", p.args) : own_text(p.node, p.args);
    const Xcsp3Expression e(
        text, [&](const std::string& name) { return static_cast<int>(variable(name, what)); },
        what);
    std::vector<const std::vector<FdValue>*> domains;
    for (int v : e.scope())
        domains.push_back(&domain(v));
    e.check_range(domains);
    charge(CONSTRAINT_BYTES + 4.0 * static_cast<double>(text.size()), what);
    if (e.scope().empty()) {
        if (!e.holds(nullptr))
            throw Xcsp3Refusal(what + " can never hold, so the instance has no solution");
        out_.notes.push_back(what + " always holds and was left out");
        return;
    }
    const std::vector<FdVar> scope(e.scope().begin(), e.scope().end());
    std::vector<FdValue> coefs;
    FdRel rel = FdRel::Eq;
    FdValue rhs = 0;
    // A comparison of sums over three or more variables stays linear; smaller scopes are
    // enumerated exactly.
    if (scope.size() >= 3 && e.linear(coefs, rel, rhs)) {
        Condition c;
        c.rel = rel;
        c.k = rhs;
        return linear(coefs, scope, 0, c, what, p.origin);
    }
    model_.relation(
        scope, [e](const FdValue* values) { return e.holds(values); }, p.origin);
}

void Reader::all_different(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "except"});
    std::vector<FdVar> vars;
    for (const Term& t : terms(list_text(p.node, p.args), what))
        vars.push_back(term_var(t));
    charge(CONSTRAINT_BYTES + 8.0 * static_cast<double>(vars.size()), what);
    if (!p.node.child("except")) {
        std::vector<FdVar> sorted = vars;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            throw Xcsp3Refusal(what + " names a variable twice, so it can never hold");
        model_.all_different(vars, p.origin);
        return;
    }
    // Values in `except` may repeat: pairwise different unless both take one of them.
    const std::vector<long long> except =
        sorted_distinct(parse_integers(text_of(p.node, "except", p.args), what));
    charge(CONSTRAINT_BYTES * static_cast<double>(vars.size()) * static_cast<double>(vars.size()),
           what);
    for (std::size_t i = 0; i < vars.size(); ++i)
        for (std::size_t j = i + 1; j < vars.size(); ++j)
            relation2(
                vars[i], vars[j],
                [except](FdValue a, FdValue b) { return a != b || has(except, a); }, p.origin);
}

void Reader::sum(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "coeffs", "condition"});
    if (!p.node.child("condition")) throw Xcsp3Refusal(what + " has no <condition>");
    const std::vector<Term> list = terms(list_text(p.node, p.args), what);
    std::vector<long long> coefs(list.size(), 1);
    if (p.node.child("coeffs")) {
        const std::string written = text_of(p.node, "coeffs", p.args);
        for (const std::string& w : split_words(written))
            if (!std::isdigit(static_cast<unsigned char>(w[0])) && w[0] != '-' && w[0] != '+')
                throw Xcsp3Refusal(what + ": coefficients that are variables (" + w +
                                   ") are not supported");
        coefs = parse_integers(written, what);
        if (coefs.size() != list.size())
            throw Xcsp3Refusal(what + ": " + std::to_string(coefs.size()) + " coefficients for " +
                               std::to_string(list.size()) + " terms");
    }
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    std::vector<FdValue> k;
    std::vector<FdVar> vars;
    FdValue offset = 0, product = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].is_var) {
            vars.push_back(static_cast<FdVar>(list[i].var));
            k.push_back(coefs[i]);
        } else if (__builtin_mul_overflow(coefs[i], list[i].value, &product) ||
                   __builtin_add_overflow(offset, product, &offset)) {
            throw Xcsp3Refusal(what + ": its constants add up beyond 64-bit integers");
        }
    }
    linear(k, vars, offset, c, what, p.origin);
}

void Reader::count_constraint(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "values", "condition"});
    if (!p.node.child("list") || !p.node.child("values") || !p.node.child("condition"))
        throw Xcsp3Refusal(what + " needs <list>, <values> and <condition>");
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    charge(CONSTRAINT_BYTES + 16.0 * static_cast<double>(list.size()), what);
    std::vector<std::size_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw Xcsp3Refusal(what + " names a variable twice");
    const std::vector<long long> values = sorted_distinct(parse_integers(
        text_of(p.node, "values", p.args), what + " (only constant values are supported)"));
    charge(16.0 * static_cast<double>(values.size()), what);
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    const std::vector<FdValue> counted(values.begin(), values.end());
    if (c.on_var)
        model_.count_var(vars_of(list), counted, c.rel, static_cast<FdVar>(c.var), p.origin);
    else if (c.in_range) {
        model_.count(vars_of(list), counted, FdRel::Ge, c.lo, p.origin);
        model_.count(vars_of(list), counted, FdRel::Le, c.hi, p.origin);
    } else
        model_.count(vars_of(list), counted, c.rel, c.k, p.origin);
}

void Reader::element(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "index", "value"});
    if (!p.node.child("index"))
        throw Xcsp3Refusal(what + " without <index> (a value in a list) is not supported");
    if (!p.node.child("value")) throw Xcsp3Refusal(what + " has no <value>");
    if (p.node.child("index").attribute("rank"))
        throw Xcsp3Refusal(what + ": the attribute rank of <index> is not supported");
    const std::vector<Term> list = terms(list_text(p.node, p.args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    const FdValue base = p.node.child("list").attribute("startIndex").as_llong(0);
    const std::vector<Term> index = terms(text_of(p.node, "index", p.args), what);
    const std::vector<Term> value = terms(text_of(p.node, "value", p.args), what);
    if (index.size() != 1 || value.size() != 1)
        throw Xcsp3Refusal(what + ": <index> and <value> each need one variable or integer");
    charge(CONSTRAINT_BYTES + 16.0 * static_cast<double>(list.size()), what);
    const FdVar i = term_var(index[0]), v = term_var(value[0]);
    if (std::none_of(list.begin(), list.end(), [](const Term& t) { return t.is_var; })) {
        std::vector<FdValue> table;
        for (const Term& t : list)
            table.push_back(t.value);
        model_.element(i, std::move(table), base, v, p.origin);
        return;
    }
    std::vector<FdVar> array;
    for (const Term& t : list)
        array.push_back(term_var(t));
    model_.element_var(i, std::move(array), base, v, p.origin);
}

void Reader::cardinality(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "values", "occurs"});
    if (!p.node.child("values") || !p.node.child("occurs"))
        throw Xcsp3Refusal(what + " needs <list>, <values> and <occurs>");
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    const std::string values_text = text_of(p.node, "values", p.args);
    for (const std::string& w : split_words(values_text))
        if (!is_integer_word(w))
            throw Xcsp3Refusal(what + ": values that are variables (" + w + ") are not supported");
    const std::vector<long long> values = parse_integers(values_text, what);
    // Each occurrence: an integer, a range lo..hi, or a variable.
    std::vector<Condition> occurs;
    for (const std::string& w : split_words(text_of(p.node, "occurs", p.args))) {
        Condition c;
        if (is_integer_word(w) && w.find("..") != std::string::npos) {
            c.in_range = true;
            const std::size_t dots = w.find("..");
            c.lo = parse_integers(w.substr(0, dots), what).at(0);
            c.hi = parse_integers(w.substr(dots + 2), what).at(0);
        } else {
            for (const Term& t : terms(w, what)) {
                c.on_var = t.is_var;
                c.var = t.var;
                c.k = t.value;
                occurs.push_back(c);
            }
            continue;
        }
        occurs.push_back(c);
        if (occurs.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many occurrences");
    }
    if (occurs.size() != values.size())
        throw Xcsp3Refusal(what + ": " + std::to_string(occurs.size()) + " occurrences for " +
                           std::to_string(values.size()) + " values");
    charge((CONSTRAINT_BYTES + 8.0 * static_cast<double>(list.size())) *
               static_cast<double>(values.size() + 1),
           what);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const Condition& c = occurs[j];
        if (c.on_var)
            model_.count_var(vars_of(list), {values[j]}, FdRel::Eq, static_cast<FdVar>(c.var),
                             p.origin);
        else if (c.in_range) {
            model_.count(vars_of(list), {values[j]}, FdRel::Ge, c.lo, p.origin);
            model_.count(vars_of(list), {values[j]}, FdRel::Le, c.hi, p.origin);
        } else
            model_.count(vars_of(list), {values[j]}, FdRel::Eq, c.k, p.origin);
    }
    if (std::string(p.node.child("values").attribute("closed").value()) == "true") {
        std::vector<std::vector<FdValue>> allowed;
        for (long long v : sorted_distinct(values))
            allowed.push_back({v});
        for (std::size_t v : list)
            model_.table({static_cast<FdVar>(v)}, allowed, true, p.origin);
    }
}

void Reader::ordered(const Pending& p, bool all_equal) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "operator"});
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    FdRel rel = FdRel::Eq;
    if (!all_equal) {
        const std::vector<std::string> op = split_words(text_of(p.node, "operator", p.args));
        static const std::pair<const char*, FdRel> rels[] = {
            {"lt", FdRel::Lt}, {"le", FdRel::Le}, {"ge", FdRel::Ge}, {"gt", FdRel::Gt}};
        const auto known = std::find_if(std::begin(rels), std::end(rels), [&](const auto& r) {
            return op.size() == 1 && op[0] == r.first;
        });
        if (known == std::end(rels))
            throw Xcsp3Refusal(what + " needs an <operator> lt, le, ge or gt");
        rel = known->second;
    }
    charge(CONSTRAINT_BYTES * static_cast<double>(list.size()), what);
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        Condition c;
        c.rel = rel;
        linear({1, -1}, {static_cast<FdVar>(list[i]), static_cast<FdVar>(list[i + 1])}, 0, c, what,
               p.origin);
    }
}

// regular and mdd: a state variable between each two list variables, and the transitions as
// a table over (state, variable, next state).
void Reader::layered(const Pending& p, bool mdd) {
    const std::string what = describe(p.node);
    if (mdd)
        only_children(p.node, {"list", "transitions"});
    else
        only_children(p.node, {"list", "transitions", "start", "final"});
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    std::map<std::string, FdValue> states;
    const auto state = [&](const std::string& name) {
        if (name.empty()) throw Xcsp3Refusal(what + ": a transition with an empty state");
        return states.emplace(name, static_cast<FdValue>(states.size())).first->second;
    };
    std::vector<std::vector<FdValue>> transitions;
    std::string text;
    for (char ch : text_of(p.node, "transitions", p.args))
        if (!std::isspace(static_cast<unsigned char>(ch))) text += ch;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t close = text.find(')', at);
        const std::size_t c1 = text.find(',', at), c2 = text.find(',', c1 + 1);
        if (text[at] != '(' || close == std::string::npos || c2 == std::string::npos || c2 > close)
            throw Xcsp3Refusal(what + ": transitions must be written as (state,value,state)");
        const std::vector<long long> value = parse_integers(text.substr(c1 + 1, c2 - c1 - 1), what);
        if (value.size() != 1) throw Xcsp3Refusal(what + ": a transition needs one value");
        transitions.push_back({state(text.substr(at + 1, c1 - at - 1)), value[0],
                               state(text.substr(c2 + 1, close - c2 - 1))});
        if (transitions.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many transitions");
        at = close + 1;
    }
    std::vector<FdValue> start, final_states, all;
    for (const auto& s : states)
        all.push_back(s.second);
    if (mdd) {
        // The root is the one node no arc enters; the terminals are those no arc leaves.
        std::set<FdValue> entered, left;
        for (const auto& t : transitions) {
            left.insert(t[0]);
            entered.insert(t[2]);
        }
        for (FdValue s : all) {
            if (!entered.count(s)) start.push_back(s);
            if (!left.count(s)) final_states.push_back(s);
        }
        if (start.size() != 1)
            throw Xcsp3Refusal(what + ": its diagram has " + std::to_string(start.size()) +
                               " roots, not one");
    } else {
        const std::vector<std::string> s = split_words(text_of(p.node, "start", p.args));
        if (s.size() != 1) throw Xcsp3Refusal(what + " needs one <start> state");
        start.push_back(state(s[0]));
        for (const std::string& f : split_words(text_of(p.node, "final", p.args)))
            final_states.push_back(state(f));
        all.clear();
        for (const auto& st : states)
            all.push_back(st.second);
    }
    charge(static_cast<double>(list.size()) *
               (CONSTRAINT_BYTES + tuple_bytes(3) * static_cast<double>(transitions.size()) +
                variable_bytes(0, all.size())),
           what);
    FdVar from = introduce(start, what);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FdVar to = introduce(i + 1 == list.size() ? final_states : all, what);
        model_.table({from, static_cast<FdVar>(list[i]), to}, transitions, true, p.origin);
        from = to;
    }
}

void Reader::channel(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "value"});
    std::vector<pugi::xml_node> lists;
    for (pugi::xml_node l : p.node.children("list"))
        lists.push_back(l);
    if (lists.size() > 2) throw Xcsp3Refusal(what + " over more than two lists is not supported");
    const auto list_of = [&](pugi::xml_node l) {
        std::string text = l.text().get();
        if (p.args) text = substitute(text, args_[p.args - 1].words, args_[p.args - 1].rest);
        return expand(text, what);
    };
    const std::vector<std::size_t> x =
        lists.empty() ? expand(own_text(p.node, p.args), what) : list_of(lists[0]);
    const FdValue sx = lists.empty() ? 0 : lists[0].attribute("startIndex").as_llong(0);
    const auto within = [&](std::size_t v, FdValue lo, std::size_t n) {
        std::vector<std::vector<FdValue>> allowed;
        for (FdValue a : domain(static_cast<FdVar>(v)))
            if (a >= lo && a - lo < static_cast<FdValue>(n)) allowed.push_back({a});
        model_.table({static_cast<FdVar>(v)}, allowed, true, p.origin);
    };
    charge(CONSTRAINT_BYTES * static_cast<double>(x.size()) * static_cast<double>(x.size() + 2),
           what);
    if (p.node.child("value")) {
        // x[i] = 1 exactly when value = i.
        if (lists.size() != 1) throw Xcsp3Refusal(what + " with <value> needs one <list>");
        const FdVar v = static_cast<FdVar>(variable(text_of(p.node, "value", p.args), what));
        within(static_cast<std::size_t>(v), sx, x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            const FdValue at = sx + static_cast<FdValue>(i);
            relation2(
                static_cast<FdVar>(x[i]), v,
                [at](FdValue xi, FdValue val) {
                    return (xi == 0 || xi == 1) && (xi == 1) == (val == at);
                },
                p.origin);
        }
        return;
    }
    if (lists.size() < 2) {
        // One list: x[i] = j exactly when x[j] = i.
        for (std::size_t i = 0; i < x.size(); ++i) {
            within(x[i], sx, x.size());
            for (std::size_t j = i + 1; j < x.size(); ++j) {
                const FdValue vi = sx + static_cast<FdValue>(i), vj = sx + static_cast<FdValue>(j);
                relation2(
                    static_cast<FdVar>(x[i]), static_cast<FdVar>(x[j]),
                    [vi, vj](FdValue a, FdValue b) { return (a == vj) == (b == vi); }, p.origin);
            }
        }
        return;
    }
    // Two lists: x[i] = j implies y[j] = i, both ways when they are as long.
    const std::vector<std::size_t> y = list_of(lists[1]);
    const FdValue sy = lists[1].attribute("startIndex").as_llong(0);
    if (x.size() > y.size())
        throw Xcsp3Refusal(what + ": its first list is longer than its second");
    charge(CONSTRAINT_BYTES * static_cast<double>(x.size()) * static_cast<double>(y.size()), what);
    const bool both = x.size() == y.size();
    for (std::size_t i = 0; i < x.size(); ++i)
        within(x[i], sy, y.size());
    if (both)
        for (std::size_t j = 0; j < y.size(); ++j)
            within(y[j], sx, x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) {
            const FdValue vi = sx + static_cast<FdValue>(i), vj = sy + static_cast<FdValue>(j);
            relation2(
                static_cast<FdVar>(x[i]), static_cast<FdVar>(y[j]),
                [vi, vj, both](FdValue a, FdValue b) {
                    return both ? (a == vj) == (b == vi) : a != vj || b == vi;
                },
                p.origin);
        }
}

// m = min (or max) of the list: m below (above) each, and equal to one of them.
void Reader::extremum(const Pending& p, bool minimum) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "condition"});
    if (!p.node.child("condition")) throw Xcsp3Refusal(what + " has no <condition>");
    std::vector<FdVar> list;
    for (const Term& t : terms(list_text(p.node, p.args), what))
        list.push_back(term_var(t));
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    std::set<FdValue> values;
    for (FdVar v : list) {
        values.insert(domain(v).begin(), domain(v).end());
        charge(VALUE_BYTES * static_cast<double>(domain(v).size()), what);
    }
    charge((CONSTRAINT_BYTES * 3 + variable_bytes(0, 2)) * static_cast<double>(list.size()), what);
    const FdVar m = introduce(std::vector<FdValue>(values.begin(), values.end()), what);
    std::vector<FdVar> reached;
    for (FdVar v : list) {
        model_.linear({1, -1}, {m, v}, minimum ? FdRel::Le : FdRel::Ge, 0, p.origin);
        reached.push_back(model_.add_bool(""));
        model_.linear_reif({1, -1}, {m, v}, FdRel::Eq, 0, reached.back(), false, p.origin);
    }
    model_.clause(reached, {}, p.origin);
    linear({1}, {m}, 0, c, what, p.origin);
}

// The number of distinct values: per value a count of the list and whether it is above 0.
void Reader::n_values(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "condition"});
    if (!p.node.child("condition")) throw Xcsp3Refusal(what + " has no <condition>");
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    std::set<FdValue> values;
    for (std::size_t v : list)
        values.insert(vars_[v].values.begin(), vars_[v].values.end());
    charge(static_cast<double>(values.size()) *
               (3 * CONSTRAINT_BYTES + 8.0 * static_cast<double>(list.size()) +
                variable_bytes(0, list.size() + 3)),
           what);
    std::vector<FdValue> counts;
    for (std::size_t k = 0; k <= list.size(); ++k)
        counts.push_back(static_cast<FdValue>(k));
    std::vector<FdVar> used;
    for (FdValue value : values) {
        const FdVar n = introduce(counts, what);
        model_.count_var(vars_of(list), {value}, FdRel::Eq, n, p.origin);
        used.push_back(model_.add_bool(""));
        model_.linear_reif({1}, {n}, FdRel::Ge, 1, used.back(), false, p.origin);
    }
    linear(std::vector<FdValue>(used.size(), 1), used, 0, c, what, p.origin);
}

} // namespace

bool read_xcsp3(const std::string& xml, const std::string& source, Xcsp3Model& out,
                std::string& error, double memory_limit) {
    out = Xcsp3Model();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = source + ": not well-formed XML at byte " + std::to_string(parsed.offset) + ": " +
                parsed.description();
        return false;
    }
    try {
        const pugi::xml_node instance = doc.child("instance");
        if (!instance) throw Xcsp3Refusal("no <instance> element; is this XCSP3?");
        if (instance.next_sibling("instance"))
            throw Xcsp3Refusal("a second <instance> element; a file holds one problem");
        const std::string type = instance.attribute("type").value();
        if (type != "CSP" && type != "COP")
            throw Xcsp3Refusal("instances of type \"" + type + "\" are not supported (CSP is)");
        Reader reader(out, xml, source, memory_limit);
        for (pugi::xml_node part : instance.children()) {
            if (part.type() != pugi::node_element) continue;
            const std::string name = part.name();
            if (name == "variables") {
                reader.declare(part);
            } else if (name == "constraints") {
                reader.count(part);
                for (pugi::xml_node c : part.children())
                    if (c.type() == pugi::node_element) reader.collect(c, 0, "");
            } else if (name == "objectives") {
                for (pugi::xml_node o : part.children())
                    if (o.type() == pugi::node_element) reader.refuse_objective(o);
            } else if (name != "annotations") {
                throw Xcsp3Refusal("the element <" + name + "> is not supported");
            }
        }
        reader.build();
        out.memory_used = reader.used();
    } catch (const Xcsp3Refusal& refusal) {
        error = source + ": " + refusal.what();
        return false;
    }
    return true;
}
