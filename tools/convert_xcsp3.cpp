#include "tools/convert_xcsp3.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "tools/xcsp3_text.h"

namespace {

struct XVar {
    std::string name;
    std::vector<long long> values; // sorted, distinct
};

struct ArrayDecl {
    std::vector<std::size_t> dims; // size of each dimension
    std::size_t first = 0;         // index of element [0][0]...
};

struct Extension {
    std::string what;               // for messages
    std::vector<std::size_t> scope; // distinct variables
    std::vector<std::vector<long long>> tuples;
    bool supports = false;
};

struct Count {
    std::string what;
    std::vector<std::size_t> vars;
    std::vector<long long> values;
    std::string op;
    long long k = 0;
};

std::vector<long long> sorted_distinct(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

bool has(const std::vector<long long>& sorted, long long v) {
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

// Estimated bytes of what the converter keeps (conversion_budget.h).
constexpr double VALUE_BYTES = 48; // a domain value, and its name in the map
double tuple_bytes(std::size_t arity) {
    return 64 + 8.0 * static_cast<double>(arity);
}

unsigned index_in(const std::vector<long long>& sorted, long long v) {
    return static_cast<unsigned>(std::lower_bound(sorted.begin(), sorted.end(), v) -
                                 sorted.begin());
}

class Converter {
  public:
    Converter(Xcsp3Conversion& out, double memory_limit) : out_(out), budget_(memory_limit) {}

    void declare(pugi::xml_node variables);
    // The constraints the children of <constraints> expand to, counted without building them
    // (refused beyond XCSP3_LIMIT, or nested deeper than XCSP3_MAX_NESTING).
    void count(pugi::xml_node constraints);
    void collect(pugi::xml_node node, const std::vector<std::string>* args, int depth = 0);
    void emit();

  private:
    // Counts `bytes` of what is built for `what`; refuses the instance beyond the limit.
    void charge(double bytes, const std::string& what) {
        if (!budget_.spend(bytes)) throw Xcsp3Refusal(what + ": " + budget_.refusal());
    }
    double instances(pugi::xml_node node, int depth) const;

    // Declarations
    // `values` sorted and distinct; `charged` when the caller has counted its memory.
    void add_variable(const std::string& name, const std::vector<long long>& values,
                      bool charged = false);
    std::vector<std::size_t> expand(const std::string& list, const std::string& what) const;
    void expand_array(const std::string& token, const std::string& what,
                      std::vector<std::size_t>& out) const;

    // Constraints
    std::string describe(pugi::xml_node node) const;
    std::string text_of(pugi::xml_node node, const char* child,
                        const std::vector<std::string>* args);
    void add_extension(pugi::xml_node node, const std::vector<std::string>* args);
    void add_count(pugi::xml_node node, const std::vector<std::string>* args);

    // Emission
    void emit_extension(const Extension& e);
    void emit_count(const Count& c);

    Xcsp3Conversion& out_;
    std::vector<XVar> vars_;                     // every variable, in declaration order
    std::map<std::string, std::size_t> by_name_; // simple variables and array elements
    std::map<std::string, ArrayDecl> arrays_;    // arrays by id
    std::vector<Extension> extensions_;          // arity 2 or more
    std::vector<Count> counts_;
    ConversionBudget budget_;
};

double variable_bytes(std::size_t name_length, std::size_t values) {
    return 64 + 2.0 * static_cast<double>(name_length) + VALUE_BYTES * static_cast<double>(values);
}

void Converter::add_variable(const std::string& name, const std::vector<long long>& values,
                             bool charged) {
    if (values.empty()) throw Xcsp3Refusal("variable " + name + " has an empty domain");
    if (vars_.size() >= XCSP3_LIMIT) throw Xcsp3Refusal("too many variables");
    if (!charged) charge(variable_bytes(name.size(), values.size()), "variable " + name);
    by_name_[name] = vars_.size();
    vars_.push_back(XVar{name, values});
}

void Converter::declare(pugi::xml_node variables) {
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

void Converter::expand_array(const std::string& token, const std::string& what,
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

std::vector<std::size_t> Converter::expand(const std::string& list, const std::string& what) const {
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

double Converter::instances(pugi::xml_node node, int depth) const {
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

void Converter::count(pugi::xml_node constraints) {
    double total = 0;
    for (pugi::xml_node c : constraints.children())
        if (c.type() == pugi::node_element) total += instances(c, 0);
    if (total > static_cast<double>(XCSP3_LIMIT))
        throw Xcsp3Refusal("the constraints expand to " +
                           (total < 1e15 ? std::to_string(static_cast<long long>(total))
                                         : std::string("far more than a million")) +
                           " constraints, more than the limit of a million");
}

std::string Converter::describe(pugi::xml_node node) const {
    std::string what = std::string("<") + node.name();
    if (node.attribute("id")) what += std::string(" id=\"") + node.attribute("id").value() + "\"";
    return what + ">";
}

std::string Converter::text_of(pugi::xml_node node, const char* child,
                               const std::vector<std::string>* args) {
    const std::string text = node.child(child).text().get();
    if (!args) return text;
    std::string substituted = substitute(text, *args);
    charge(static_cast<double>(substituted.size()), describe(node));
    return substituted;
}

void Converter::add_extension(pugi::xml_node node, const std::vector<std::string>* args) {
    const std::string what = describe(node);
    if (!node.child("list")) throw Xcsp3Refusal(what + " has no <list>");
    const bool supports = static_cast<bool>(node.child("supports"));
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
    Extension e;
    e.what = what;
    e.supports = supports;
    std::vector<std::size_t> position; // list position -> scope position
    for (std::size_t v : list) {
        const auto at = std::find(e.scope.begin(), e.scope.end(), v);
        position.push_back(static_cast<std::size_t>(at - e.scope.begin()));
        if (at == e.scope.end()) e.scope.push_back(v);
    }
    std::set<std::vector<long long>> tuples;
    const double partial_bytes = tuple_bytes(e.scope.size());
    for (const std::vector<long long>& t : written) {
        std::vector<std::vector<long long>> partial{std::vector<long long>(e.scope.size(), STAR)};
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
    e.tuples.assign(tuples.begin(), tuples.end());

    if (e.scope.size() > 1) {
        extensions_.push_back(std::move(e));
        return;
    }
    // A unary constraint shrinks the domain.
    std::vector<long long>& domain = vars_[e.scope[0]].values;
    std::vector<long long> kept;
    for (long long v : domain)
        if (tuples.count({v}) == static_cast<std::size_t>(supports)) kept.push_back(v);
    domain.swap(kept);
    if (domain.empty())
        throw Xcsp3Refusal(what + " leaves variable " + vars_[e.scope[0]].name +
                           " no value, so the instance has no solution");
}

void Converter::add_count(pugi::xml_node node, const std::vector<std::string>* args) {
    Count c;
    c.what = describe(node);
    if (!node.child("list") || !node.child("values") || !node.child("condition"))
        throw Xcsp3Refusal(c.what + " needs <list>, <values> and <condition>");
    c.vars = expand(text_of(node, "list", args), c.what);
    charge(16.0 * static_cast<double>(c.vars.size()), c.what);
    std::vector<std::size_t> sorted = c.vars;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw Xcsp3Refusal(c.what + " names a variable twice");
    c.values = sorted_distinct(parse_integers(text_of(node, "values", args),
                                              c.what + " (only constant values are supported)"));
    charge(16.0 * static_cast<double>(c.values.size()), c.what);
    parse_condition(text_of(node, "condition", args), c.op, c.k, c.what);
    if (c.vars.empty()) throw Xcsp3Refusal(c.what + " has an empty <list>");
    counts_.push_back(std::move(c));
}

// The nesting was counted (and bounded) by count() before: the recursion here is at most
// XCSP3_MAX_NESTING deep.
void Converter::collect(pugi::xml_node node, const std::vector<std::string>* args, int depth) {
    const std::string kind = node.name();
    if (depth > XCSP3_MAX_NESTING)
        throw Xcsp3Refusal("<block> and <group> are nested more than " +
                           std::to_string(XCSP3_MAX_NESTING) + " deep");
    if (kind == "block") {
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) collect(child, args, depth + 1);
    } else if (kind == "group") {
        pugi::xml_node templ;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element && std::string(child.name()) != "args") {
                if (templ) throw Xcsp3Refusal(describe(node) + " holds more than one constraint");
                templ = child;
            }
        if (!templ) throw Xcsp3Refusal(describe(node) + " holds no constraint");
        for (pugi::xml_node a : node.children("args")) {
            const std::vector<std::string> words = split_words(a.text().get());
            collect(templ, &words, depth + 1);
        }
    } else if (kind == "extension") {
        add_extension(node, args);
    } else if (kind == "count") {
        add_count(node, args);
    } else {
        throw Xcsp3Refusal("the constraint " + describe(node) +
                           " is not supported (extension, count, group and block are)");
    }
}

void Converter::emit_extension(const Extension& e) {
    CspProblem& p = out_.problem;
    std::vector<std::vector<unsigned>> mapped; // tuples as value numbers, in the final domains
    for (const std::vector<long long>& t : e.tuples) {
        std::vector<unsigned> u;
        for (std::size_t k = 0; k < t.size(); ++k) {
            const std::vector<long long>& domain = vars_[e.scope[k]].values;
            if (!has(domain, t[k])) break;
            u.push_back(index_in(domain, t[k]));
        }
        if (u.size() == t.size()) mapped.push_back(std::move(u));
    }
    const auto var = [&](std::size_t k) { return static_cast<unsigned>(e.scope[k]); };
    charge(tuple_bytes(e.scope.size()) * static_cast<double>(mapped.size()), e.what);
    if (e.scope.size() == 2 && e.supports) {
        CspProblem::Matrix m{var(0), var(1), {}};
        const unsigned d2 = p.domains[m.second];
        charge(64 + static_cast<double>(p.domains[m.first]) * d2, e.what);
        m.allowed.assign(std::size_t(p.domains[m.first]) * d2, 0);
        for (const auto& u : mapped)
            m.allowed[u[0] * d2 + u[1]] = 1;
        p.matrices.push_back(std::move(m));
    } else if (e.scope.size() == 2) {
        for (const auto& u : mapped)
            p.pairs.push_back({{var(0), u[0]}, {var(1), u[1]}});
    } else if (!e.supports) {
        for (const auto& u : mapped) {
            std::vector<CspLabel> labels;
            for (std::size_t k = 0; k < u.size(); ++k)
                labels.push_back({var(k), u[k]});
            p.illegal.push_back(std::move(labels));
        }
    } else {
        // Supports of three or more variables: every other tuple of the domains is illegal.
        double all = 1;
        for (std::size_t k = 0; k < e.scope.size(); ++k)
            all *= p.domains[var(k)];
        if (all - static_cast<double>(mapped.size()) > static_cast<double>(XCSP3_LIMIT))
            throw Xcsp3Refusal(e.what + ": the tuples its supports exclude are over a million; "
                                        "too many to write as illegal records");
        charge((all - static_cast<double>(mapped.size())) * tuple_bytes(e.scope.size()), e.what);
        const std::set<std::vector<unsigned>> allowed(mapped.begin(), mapped.end());
        std::vector<unsigned> u(e.scope.size(), 0);
        for (;;) {
            if (!allowed.count(u)) {
                std::vector<CspLabel> labels;
                for (std::size_t k = 0; k < u.size(); ++k)
                    labels.push_back({var(k), u[k]});
                p.illegal.push_back(std::move(labels));
            }
            std::size_t k = u.size();
            while (k-- > 0 && ++u[k] == p.domains[var(k)])
                u[k] = 0;
            if (k == static_cast<std::size_t>(-1)) break;
        }
    }
}

void Converter::emit_count(const Count& c) {
    const std::vector<long long>& domain = vars_[c.vars[0]].values;
    for (std::size_t v : c.vars)
        if (vars_[v].values != domain)
            throw Xcsp3Refusal(c.what + ": its variables " + vars_[c.vars[0]].name + " and " +
                               vars_[v].name + " have different domains, not supported");
    CspProblem::Cardinality card;
    for (std::size_t v : c.vars)
        card.vars.push_back(static_cast<unsigned>(v));
    for (long long value : c.values)
        if (has(domain, value)) card.vals.push_back(index_in(domain, value));
    const long long m = static_cast<long long>(c.vars.size());
    const bool most = c.op == "lt" || c.op == "le" || c.op == "eq";
    const bool least = c.op == "gt" || c.op == "ge" || c.op == "eq";
    // k is never LLONG_MIN (that value stands for "*"), so k - 1 fits; k + 1 may not.
    const long long at_most = c.op == "lt" ? c.k - 1 : c.k;
    const long long at_least = c.op == "gt" && c.k < LLONG_MAX ? c.k + 1 : c.k;
    const long long reachable = card.vals.empty() ? 0 : m; // most variables that can count
    if ((most && at_most < 0) || (least && at_least > reachable))
        throw Xcsp3Refusal(c.what + " can never hold, so the instance has no solution");
    bool written = false;
    if (most && at_most < reachable) {
        card.bound = static_cast<unsigned>(at_most);
        out_.problem.at_most.push_back(card);
        written = true;
    }
    if (least && at_least > 0) {
        card.bound = static_cast<unsigned>(at_least);
        out_.problem.at_least.push_back(card);
        written = true;
    }
    if (!written) out_.notes.push_back(c.what + " always holds and was left out");
}

void Converter::emit() {
    for (const XVar& v : vars_) {
        if (v.values.size() > XCSP3_MAX_DOMAIN)
            throw Xcsp3Refusal("variable " + v.name + " has " + std::to_string(v.values.size()) +
                               " values; a CSP file allows at most " +
                               std::to_string(XCSP3_MAX_DOMAIN));
        out_.problem.domains.push_back(static_cast<unsigned>(v.values.size()));
        MappedVariable mv{v.name, {}};
        for (long long value : v.values)
            mv.values.push_back(std::to_string(value));
        out_.map.push_back(std::move(mv));
    }
    for (const Extension& e : extensions_)
        emit_extension(e);
    for (const Count& c : counts_)
        emit_count(c);
}

} // namespace

bool convert_xcsp3(const std::string& xml, const std::string& source, Xcsp3Conversion& out,
                   std::string& error, double memory_limit) {
    out = Xcsp3Conversion();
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
        if (type != "CSP")
            throw Xcsp3Refusal("instances of type \"" + type + "\" are not supported (CSP is)");
        Converter converter(out, memory_limit);
        for (pugi::xml_node part : instance.children()) {
            if (part.type() != pugi::node_element) continue;
            const std::string name = part.name();
            if (name == "variables") {
                converter.declare(part);
            } else if (name == "constraints") {
                converter.count(part);
                for (pugi::xml_node c : part.children())
                    if (c.type() == pugi::node_element) converter.collect(c, nullptr);
            } else if (name != "annotations") {
                throw Xcsp3Refusal("the element <" + name + "> is not supported");
            }
        }
        converter.emit();
    } catch (const Xcsp3Refusal& refusal) {
        error = source + ": " + refusal.what();
        return false;
    }
    return true;
}
