// SPDX-License-Identifier: MIT
#include "xcsp3/xcsp3_model.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <numeric>
#include <set>

#include "xcsp3/xcsp3_expr.h"
#include "xcsp3/xcsp3_text.h"

namespace {

// Its index in Reader::vars_ is also used as the number of the model variable, so build() has to
// add these first and in the same order. The values shrink while constraints are collected and
// must not change once build() runs.
struct XVar {
    std::string name;
    std::vector<long long> values; // sorted, distinct
    bool symbolic = false;         // its values are the codes of symbols
};

// Elements lie in vars_ one after another, the last index running fastest: with dims 2 and 3,
// element [1][2] is at first + 1*3 + 2 = first + 5.
struct ArrayDecl {
    std::vector<std::size_t> dims; // size of each dimension
    std::size_t first = 0;         // index of element [0][0]...
};

// One constraint to translate once every domain is final.
struct Pending {
    // A handle into the parsed document, which therefore has to live until build() is done.
    pugi::xml_node node;
    // An index and not a pointer, because args_ grows while constraints are collected. Shifting it
    // by one leaves 0 free to mean "no arguments".
    std::size_t args = 0; // 1 + the index of its group's arguments, 0 outside a group
    std::string origin;   // "sum (t.xml: constraint c3)"
};

// An entry of a list: a variable or an integer.
struct Term {
    // is_var decides which of the other two fields counts: var is an index into the variables,
    // value a plain integer.
    bool is_var = true;
    std::size_t var = 0;
    long long value = 0;
};

// "(op,operand)" of sum, count, nValues, minimum and maximum.
struct Condition {
    // Three forms: rel with the constant k, rel with the variable var, or the range lo..hi, for
    // which rel is not read. The default is Eq, which element() and cardinality() rely on when
    // they fill in just an operand.
    FdRel rel = FdRel::Eq;
    bool in_range = false; // (in,lo..hi)
    bool on_var = false;   // the operand is a variable
    std::size_t var = 0;
    long long k = 0, lo = 0, hi = 0;
};

// Domains and value lists pass through here, because has() searches by halves and the bounds of an
// expression are read from both ends of a domain.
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
// An estimate, not a measurement: a tuple of three values counts as 64 + 24 = 88 bytes.
double tuple_bytes(std::size_t arity) {
    return 64 + 8.0 * static_cast<double>(arity);
}
// The name counts twice, once for the variable and once for the lookup table. An unnamed Boolean
// comes to 64 + 2*48 = 160 bytes.
double variable_bytes(std::size_t name_length, std::size_t values) {
    return 64 + 2.0 * static_cast<double>(name_length) + VALUE_BYTES * static_cast<double>(values);
}
constexpr double CONSTRAINT_BYTES = 256; // a recorded constraint and its origin

// "12", "-3", or a range "1..5".
bool is_integer_word(const std::string& w) {
    // A sign alone or an empty text is no number, so "-", "" and "1.." are rejected while "-3" and
    // "1..5" pass.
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

// Reads an instance in two phases. declare() fills vars_; count() bounds the expansion; collect()
// unrolls blocks, groups and slides, applies at once what merely shrinks a domain, and records the
// rest as Pending. build() then turns the final domains into model variables and calls the handler
// of each pending constraint. Errors leave as Xcsp3Refusal, and what is kept or about to be built
// is charged to one budget.
class Reader {
  public:
    Reader(Xcsp3Model& out, const std::string& xml, const std::string& source, double limit)
        : out_(out), model_(out.model), source_(source), budget_(limit) {
        // The offsets come out in increasing order, which where() needs for its binary search.
        for (std::size_t i = 0; i < xml.size(); ++i)
            if (xml[i] == '\n') newlines_.push_back(i);
    }

    void declare(pugi::xml_node variables);
    // The constraints the children of <constraints> expand to, counted without building them
    // (refused beyond XCSP3_LIMIT, or nested deeper than XCSP3_MAX_NESTING).
    void count(pugi::xml_node constraints);
    void collect(pugi::xml_node node, std::size_t args, const std::string& group, int depth = 0);
    void build();
    // Does not return: the first objective met ends the reading with a message that names it.
    void refuse_objective(pugi::xml_node objective) const {
        throw Xcsp3Refusal("cspconv writes satisfaction problems; the objective " +
                           describe(objective) + " (" + where(objective, "objective") +
                           ") is not converted");
    }
    double used() const { return budget_.used(); }

  private:
    // Adds to one running total for the whole instance. Call it before building what is charged,
    // so that an oversized instance is refused instead of being built.
    void charge(double bytes, const std::string& what) {
        if (!budget_.spend(bytes)) throw Xcsp3Refusal(what + ": " + budget_.refusal());
    }
    double instances(pugi::xml_node node, int depth) const;

    // Declarations
    void add_variable(const std::string& name, const std::vector<long long>& values,
                      bool charged = false);
    std::vector<long long> domain_text(const std::string& text, bool symbolic,
                                       const std::string& what);
    std::string desymbol(const std::string& text) const;
    std::vector<std::size_t> expand(const std::string& list, const std::string& what) const;
    void expand_array(const std::string& token, const std::string& what,
                      std::vector<std::size_t>& out) const;
    std::vector<Term> terms(const std::string& list, const std::string& what);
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

    // Translated once the domains are final, each kind by its handler (xcsp3_kinds.def)
    void translate(const Pending& p);
#define XCSP3_KIND(name, how) void kind_##name(const Pending& p);
#include "xcsp3/xcsp3_kinds.def"
#undef XCSP3_KIND
    using Handler = void (Reader::*)(const Pending&);
    static Handler handler(const std::string& kind);
    FdVar expression_var(const std::string& text, const std::string& what);
    std::vector<std::vector<FdVar>> matrix(const std::string& text, const std::string& what);
    void differ_as_tuples(const std::vector<FdVar>& a, const std::vector<FdVar>& b,
                          const std::string& origin);
    void lex_pair(const std::vector<FdVar>& a, const std::vector<FdVar>& b, bool strict,
                  const std::string& origin);
    void automaton(const std::vector<FdVar>& list, const std::vector<std::vector<FdValue>>& moves,
                   FdValue start, const std::set<FdValue>& finals, const std::string& what,
                   const std::string& origin);
    void collect_slide(pugi::xml_node node, std::size_t args, const std::string& group, int depth);
    std::vector<std::string> argument_words(const std::string& text, const std::string& what);
    // An integer becomes a model constant, so constraints that take variables accept both kinds of
    // entry. A declared variable's index is its model number, which holds once build() has added
    // the variables.
    FdVar term_var(const Term& t) {
        return t.is_var ? static_cast<FdVar>(t.var) : model_.constant(t.value);
    }
    std::vector<FdVar> vars_of(const std::vector<std::size_t>& list) const {
        return std::vector<FdVar>(list.begin(), list.end());
    }
    // Reads from the model and not from vars_, so it also serves auxiliary variables, but it has
    // nothing to return before build().
    const std::vector<FdValue>& domain(FdVar v) const {
        return model_.vars()[static_cast<std::size_t>(v)].domain;
    }
    // An auxiliary variable: no name, and without the output flag that build() sets on the
    // declared ones. convert_xcsp3() selects by that flag, so these do not appear among the
    // instance's names.
    FdVar introduce(std::vector<FdValue> values, const std::string& what) {
        charge(variable_bytes(0, values.size()), what);
        return model_.add_var("", std::move(values));
    }
    void relation2(FdVar a, FdVar b, std::function<bool(FdValue, FdValue)> pred,
                   const std::string& origin);
    // A relation whose scope may name a variable twice.
    void relation_of(const std::vector<FdVar>& vars, std::function<bool(const FdValue*)> pred,
                     const std::string& origin);
    void linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdValue offset,
                const Condition& c, const std::string& what, const std::string& origin);
    void extension(const Pending& p);
    void intension(const Pending& p);
    void all_different(const Pending& p);
    void sum(const Pending& p);
    void count_constraint(const Pending& p);
    void element(const Pending& p);
    FdVar meets(FdVar x, const Condition& c, const std::string& origin);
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
    // One entry per <args> of a group or per window of a slide. Constraints refer to it by
    // position plus one.
    struct GroupArgs {
        std::vector<std::string> words; // %0, %1, ...
        std::size_t rest = 0;           // the first of %...
    };
    std::vector<GroupArgs> args_; // the <args> of group instances
    std::vector<Pending> pending_;
    ConversionBudget budget_;
    bool building_ = false;                    // the model's variables exist (build())
    std::map<std::string, long long> symbols_; // symbolic values by name: their codes
    // The tuples built for a table without parameters, by the <supports> or <conflicts> they
    // were read from, with the domains and pattern of the scope they were built for.
    struct SharedTable {
        // For the list x y x this is 0, 1, 0. Two scopes can share tuples when they repeat their
        // variables in the same places.
        std::vector<std::size_t> pattern; // per list position: where its variable first stands
        // They point into vars_, which neither grows nor shrinks a domain during build().
        std::vector<const std::vector<long long>*> domains; // per list position
        bool supports = true;
        std::shared_ptr<const FdTuples> tuples;
        // Equal patterns have equal lengths, so indexing the other's domains is in range.
        // Comparing the pointers first spares comparing the values when both scopes use the same
        // variable.
        bool same_as(const SharedTable& other) const {
            if (pattern != other.pattern || supports != other.supports) return false;
            for (std::size_t i = 0; i < domains.size(); ++i)
                if (domains[i] != other.domains[i] && *domains[i] != *other.domains[i])
                    return false;
            return true;
        }
    };
    // Beyond this number a table is still built for its constraint; it is just not remembered,
    // which bounds the search through known scopes.
    static constexpr std::size_t MAX_SHARED_TABLES = 16; // kinds of scopes kept per table
    // Keyed by the address of the XML element, which identifies a group's table for all its
    // instances as long as the document lives.
    std::map<const void*, std::vector<SharedTable>> shared_tables_;
    // Tuples as written, by the <supports> or <conflicts> they were read from (nullptr: the
    // last one read with parameters, not kept).
    std::map<const void*, std::vector<std::vector<long long>>> parsed_tables_;
};

void Reader::add_variable(const std::string& name, const std::vector<long long>& values,
                          bool charged) {
    // Also reached with a domain element that lists no values, since such a variable could take
    // none.
    if (values.empty()) throw Xcsp3Refusal("variable " + name + " has an empty domain");
    if (vars_.size() >= XCSP3_LIMIT) throw Xcsp3Refusal("too many variables");
    // Array elements arrive with charged set, because declare() charges the whole array before it
    // makes the first element.
    if (!charged) charge(variable_bytes(name.size(), values.size()), "variable " + name);
    // The index is taken before push_back, so it is that of the new variable.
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
        if (!type.empty() && type != "integer" && type != "symbolic")
            throw Xcsp3Refusal("variable " + id + " of type " + type +
                               " is not supported (integer and symbolic variables are)");
        const bool symbolic = type == "symbolic";
        // Marks where this declaration's variables begin; the loop at the end sets the symbolic
        // flag on them, be it one variable or a whole array.
        const std::size_t first_new = vars_.size();
        if (kind == "var") {
            const std::string as = decl.attribute("as").value();
            if (!as.empty()) {
                // Copies the domain of a variable or array element that was declared earlier. An
                // array's own name is not found here, because by_name_ holds its elements and not
                // the array.
                const auto other = by_name_.find(as);
                if (other == by_name_.end())
                    throw Xcsp3Refusal("variable " + id + " is declared as the unknown " + as);
                add_variable(id, vars_[other->second].values);
            } else {
                add_variable(id, domain_text(decl.text().get(), symbolic, "the domain of " + id));
            }
        } else if (kind == "array") {
            ArrayDecl a;
            // The elements are added after the last existing variable, so element [0][0]... gets
            // this index. Nothing may add a variable between here and the loop that creates them.
            a.first = vars_.size();
            std::size_t elements = 1;
            const std::string size = decl.attribute("size").value();
            // For "[2][3]" the loop reads 2 and then 3, giving dims 2, 3 and elements 6. Text
            // between or after the brackets fails the test for '['.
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
                // Tested after each factor: both the product so far and the next factor are at
                // most XCSP3_LIMIT, so the multiplication stays small and cannot wrap.
                if (elements > XCSP3_LIMIT) throw Xcsp3Refusal("array " + id + " is too large");
                at = close + 1;
            }
            if (a.dims.empty()) throw Xcsp3Refusal("array " + id + " has no size");
            // Has to be registered before the domains are read, because expand_array() looks the
            // array up by name to resolve for="x[0]".
            arrays_[id] = a;
            // A domain per element: <domain for="x[0] x[2..3]">, and for="others".
            std::vector<std::vector<long long>> own(elements);
            std::vector<bool> given(elements, false);
            std::vector<long long> others;
            bool has_others = false;
            for (pugi::xml_node d : decl.children("domain")) {
                const std::vector<long long> values =
                    domain_text(d.text().get(), symbolic, "the domain of " + id);
                charge(VALUE_BYTES * static_cast<double>(values.size()), "array " + id);
                // One <domain> can serve several cells. A later <domain> for the same cell
                // replaces the earlier one, and "others" is kept aside because it covers the cells
                // that no entry names, wherever it stands.
                for (const std::string& f : split_words(d.attribute("for").value())) {
                    if (f == "others") {
                        others = values;
                        has_others = true;
                        continue;
                    }
                    std::vector<std::size_t> cells;
                    expand_array(f, "the domains of " + id, cells);
                    for (std::size_t c : cells) {
                        // expand_array() returns positions in vars_, where the elements do not
                        // exist yet; subtracting first turns them into positions in this array.
                        own[c - a.first] = values;
                        given[c - a.first] = true;
                    }
                }
            }
            const bool per_element = static_cast<bool>(decl.child("domain"));
            const std::vector<long long> values =
                per_element ? std::vector<long long>{}
                            : domain_text(decl.text().get(), symbolic, "the domain of " + id);
            // Every element is counted before the first is made.
            std::size_t largest = values.size();
            for (const auto& d : own)
                largest = std::max(largest, d.size());
            largest = std::max(largest, others.size());
            // An upper estimate: each element is charged for the largest domain given and for
            // eight characters of index per dimension, so 1000 elements with a largest domain of 5
            // count as 1000 variables of 5 values.
            charge(static_cast<double>(elements) *
                       variable_bytes(id.size() + 8 * a.dims.size(), largest),
                   "array " + id);
            for (std::size_t e = 0; e < elements; ++e) {
                std::string name = id;
                // Peels indices off the element number from the last dimension to the first and
                // inserts each right behind the id, so they end up in written order. With dims 2
                // and 3, element 5 gives 5 % 3 = 2, "x[2]", then 1 % 2 = 1, "x[1][2]".
                for (std::size_t d = a.dims.size(), rest = e; d-- > 0;) {
                    name.insert(id.size(), "[" + std::to_string(rest % a.dims[d]) + "]");
                    rest /= a.dims[d];
                }
                if (!per_element) {
                    add_variable(name, values, true);
                } else if (given[e] || has_others) {
                    // An explicit domain wins over "others"; a cell with neither is refused rather
                    // than left without values.
                    add_variable(name, given[e] ? own[e] : others, true);
                } else {
                    throw Xcsp3Refusal("array " + id + ": " + name + " has no <domain>");
                }
            }
        } else {
            throw Xcsp3Refusal("the declaration <" + kind + "> is not supported");
        }
        // Done after the variables exist, as add_variable() does not know the type.
        for (std::size_t v = first_new; v < vars_.size(); ++v)
            vars_[v].symbolic = symbolic;
    }
}

// A domain: integers and ranges, or (symbolic) names, each given a code in order of first
// appearance across the instance.
std::vector<long long> Reader::domain_text(const std::string& text, bool symbolic,
                                           const std::string& what) {
    // Ranges and repetitions are resolved here, so a domain is stored sorted and without
    // duplicates.
    if (!symbolic) return sorted_distinct(parse_integers(text, what));
    std::vector<long long> codes;
    for (const std::string& w : split_words(text)) {
        if (!std::isalpha(static_cast<unsigned char>(w[0])) ||
            !std::all_of(w.begin(), w.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            }))
            throw Xcsp3Refusal(what + ": \"" + w + "\" is not a symbol");
        // The code is the number of symbols known before, so the first one gets 0. emplace()
        // leaves an existing symbol alone, which gives the same symbol the same code in every
        // domain.
        const auto known = symbols_.emplace(w, static_cast<long long>(symbols_.size()));
        // Keeps out_.symbols parallel to the codes: the name of code c stands at index c, which is
        // how the converter turns values back into symbols.
        if (known.second) out_.symbols.push_back(w);
        codes.push_back(known.first->second);
        if (codes.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many values");
    }
    return sorted_distinct(codes);
}

// Symbols in a text of values (tuples, values, expressions) replaced by their codes; the
// names of variables and of operators stay.
std::string Reader::desymbol(const std::string& text) const {
    // An instance without symbolic variables takes this way out, so its texts are not scanned.
    if (symbols_.empty()) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // A letter that follows a digit, letter or underscore does not start a word. In "0x3" the
        // x is therefore copied as it is, even if a symbol x exists.
        if (!std::isalpha(static_cast<unsigned char>(text[i])) ||
            (i > 0 &&
             (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        const std::string word = text.substr(i, end - i);
        const auto symbol = symbols_.find(word);
        // A word before '[' or '(' is an array or an operator and stays. So does the name of a
        // simple variable, which wins over a symbol of the same spelling. With red and blue coded
        // 0 and 1, "(red,blue)" becomes "(0,1)".
        const bool named = end < text.size() && (text[end] == '[' || text[end] == '(');
        if (symbol != symbols_.end() && !named && !by_name_.count(word))
            out += std::to_string(symbol->second);
        else
            out += word;
        i = end;
    }
    return out;
}

void Reader::expand_array(const std::string& token, const std::string& what,
                          std::vector<std::size_t>& out) const {
    // Without a '[' this is the whole token. The index loop then adds no range, and the check on
    // the number of ranges refuses it.
    const std::string id = token.substr(0, token.find('['));
    const auto array = arrays_.find(id);
    if (array == arrays_.end()) throw Xcsp3Refusal(what + ": unknown array " + id);
    const ArrayDecl& a = array->second;
    // One index range per dimension: "" for all, "i", or "i..j".
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t at = id.size(); at < token.size();) {
        const std::size_t close = token.find(']', at);
        // More brackets than the array has dimensions stop here, before a.dims is indexed past its
        // end.
        if (token[at] != '[' || close == std::string::npos || ranges.size() >= a.dims.size())
            throw Xcsp3Refusal(what + ": \"" + token + "\" does not name elements of " + id);
        const std::string part = token.substr(at + 1, close - at - 1);
        const std::size_t dim = a.dims[ranges.size()];
        if (part.empty()) {
            ranges.push_back({0, dim - 1});
        } else {
            const std::vector<long long> idx = parse_integers(part, what);
            // Only the two ends are kept as a range. A negative index is refused before the cast
            // to an unsigned type, where it would turn into a huge one.
            if (idx.empty() || idx.front() < 0 || static_cast<std::size_t>(idx.back()) >= dim)
                throw Xcsp3Refusal(what + ": index " + part + " is outside array " + id);
            ranges.push_back(
                {static_cast<std::size_t>(idx.front()), static_cast<std::size_t>(idx.back())});
        }
        at = close + 1;
    }
    // Fewer brackets than dimensions name no element: m[0] of a two-dimensional array has to be
    // written m[0][].
    if (ranges.size() != a.dims.size())
        throw Xcsp3Refusal(what + ": \"" + token + "\" does not name elements of " + id);
    // Counts through the ranges like an odometer, the last index fastest, so the elements come out
    // in row order. m[0..1][1..2] on dims 2 and 3 yields the offsets 1, 2, 4 and 5. matrix()
    // depends on this order when it cuts the result into rows.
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
        // When every index was at its end, d has been decremented past 0 and wrapped to the
        // largest value; that marks the last combination.
        if (d == static_cast<std::size_t>(-1)) break;
        ++cur[d];
    }
}

std::vector<std::size_t> Reader::expand(const std::string& list, const std::string& what) const {
    std::vector<std::size_t> out;
    // Order and repetitions of the list are kept; callers that need distinct variables test for it
    // themselves.
    for (const std::string& token : split_words(list)) {
        if (token.find('[') != std::string::npos) {
            expand_array(token, what, out);
            continue;
        }
        const auto v = by_name_.find(token);
        if (v != by_name_.end()) {
            out.push_back(v->second);
        } else if (arrays_.count(token)) {
            // A bare array name would otherwise be reported as undeclared, which would mislead, so
            // it gets its own message.
            throw Xcsp3Refusal(what + ": " + token + " is an array; name its elements (" + token +
                               "[] or " + token + "[i])");
        } else {
            throw Xcsp3Refusal(what + ": \"" + token + "\" is not a declared variable");
        }
    }
    return out;
}

std::vector<Term> Reader::terms(const std::string& list, const std::string& what) {
    std::vector<Term> out;
    for (const std::string& token : split_words(list)) {
        // Tested first, because an expression may hold brackets and would be taken for an array
        // slice further down.
        if (token.find('(') != std::string::npos) {
            // An expression ("mul(x[0],3)"): an auxiliary variable holds its value.
            out.push_back(Term{true, static_cast<std::size_t>(expression_var(token, what)), 0});
        } else if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' ||
                   token[0] == '+') {
            // A range stands for several terms: "1..3" adds 1, 2 and 3.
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
    // A slice such as x[] is accepted here when the array has just one element, since the number
    // of variables found is what counts.
    if (v.size() != 1) throw Xcsp3Refusal(what + ": \"" + name + "\" is not one variable");
    return v[0];
}

// Multiplies out nested groups without visiting the instances: a group with 3 <args> around a
// block of 2 constraints counts 6. The figure is a double, so deep nesting with many <args> grows
// large instead of wrapping. A slide counts as one here; collect_slide() limits its windows
// itself.
double Reader::instances(pugi::xml_node node, int depth) const {
    const std::string kind = node.name();
    if (kind != "block" && kind != "group") return 1;
    // Bounds the recursion of this function, before collect() follows the same structure.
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

// To be called before collect() on the same element. A small file can describe a huge number of
// constraints, and this refuses it before one of them is recorded.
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
    const std::string id =
        node.attribute("id") ? std::string(", ") + noun + " " + node.attribute("id").value() : "";
    // pugixml reports a negative offset when it cannot tell the position; the message then goes
    // without a line.
    const std::ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return source_ + id;
    const std::size_t line =
        static_cast<std::size_t>(
            std::lower_bound(newlines_.begin(), newlines_.end(), static_cast<std::size_t>(offset)) -
            newlines_.begin()) +
        1;
    return source_ + ": line " + std::to_string(line) + id;
}

std::string Reader::text_of(pugi::xml_node node, const char* child, std::size_t args) {
    // A missing child reads as an empty text in pugixml, so callers that need the element have to
    // test for it or for the empty result.
    const std::string text = desymbol(node.child(child).text().get());
    // Without a parameter the text is the template's own: read, not a copy kept.
    if (!args || text.find('%') == std::string::npos) return text;
    // args counts from 1, hence the subtraction. The substituted copy is charged, since a long
    // argument list can make it much longer than the template.
    std::string substituted = substitute(text, args_[args - 1].words, args_[args - 1].rest);
    charge(static_cast<double>(substituted.size()), describe(node));
    return substituted;
}

std::string Reader::own_text(pugi::xml_node node, std::size_t args) {
    // Comments or child elements can split the text of a node. The parts are joined with a blank
    // so that two words at a seam do not grow together.
    std::string text;
    for (pugi::xml_node part : node.children())
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
            text += desymbol(part.value()) + ' ';
    if (!args) return text;
    std::string substituted = substitute(text, args_[args - 1].words, args_[args - 1].rest);
    charge(static_cast<double>(substituted.size()), describe(node));
    return substituted;
}

std::string Reader::list_text(pugi::xml_node node, std::size_t args) {
    // Constraints may give their variables in a <list> or as their own text; both forms end up
    // here.
    if (node.child("list")) {
        if (node.child("list").next_sibling("list"))
            throw Xcsp3Refusal(describe(node) + " over several lists is not supported");
        const pugi::xml_node list = node.child("list");
        // An attribute that changes what the list means must not be skipped silently. startIndex
        // passes here and is read from the node by the handlers that index into the list.
        for (pugi::xml_attribute a : list.attributes())
            if (std::string(a.name()) != "startIndex")
                throw Xcsp3Refusal(describe(node) + ": the attribute " + a.name() +
                                   " of <list> is not supported");
        return text_of(node, "list", args);
    }
    return own_text(node, args);
}

// An unknown element could carry a restriction; ignoring it would give a CSP with other solutions
// than the instance, so it is refused.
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
    // in takes another way out than the six relations: it fills lo and hi and returns before the
    // operand is read as a single value or a variable.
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
    // The first character decides: a digit or a sign starts an integer, and other operands are
    // looked up as a variable.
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
    // Equal flags mean that either both elements or neither is present, so one comparison covers
    // both mistakes.
    supports = static_cast<bool>(node.child("supports"));
    if (supports == static_cast<bool>(node.child("conflicts")))
        throw Xcsp3Refusal(what + " needs exactly one of <supports> and <conflicts>");
    const std::vector<std::size_t> list = expand(text_of(node, "list", args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    charge(8.0 * static_cast<double>(list.size()), what);
    // The tuples a group's template writes without parameters are read once for all its
    // instances (a table of a million tuples over many pairs of variables); a copy is kept only
    // while an instance is built, so it is counted once.
    const pugi::xml_node table = node.child(supports ? "supports" : "conflicts");
    // Looks at the table as written. A '%' in it means that the tuples differ between the group's
    // instances, so they cannot be kept under the element's address.
    const bool shared = std::string(table.text().get()).find('%') == std::string::npos;
    const auto cached =
        shared ? parsed_tables_.find(table.internal_object()) : parsed_tables_.end();
    // A kept table is read again when this list has another length. front() exists because an
    // empty table is not stored under its element.
    if (cached == parsed_tables_.end() || cached->second.front().size() != list.size()) {
        std::vector<std::vector<long long>> read = parse_tuples(
            text_of(node, supports ? "supports" : "conflicts", args), list.size(), what);
        charge(tuple_bytes(list.size()) * static_cast<double>(read.size()), what);
        if (!shared || read.empty()) {
            // An entry left from a list of another length has to go, or the lookup below would
            // find it instead of the tuples just read.
            parsed_tables_.erase(table.internal_object());
            parsed_tables_[nullptr] = std::move(read);
        } else {
            parsed_tables_[table.internal_object()] = std::move(read);
        }
    }
    const std::vector<std::vector<long long>>& written =
        parsed_tables_[shared && parsed_tables_.count(table.internal_object())
                           ? table.internal_object()
                           : nullptr];

    // The distinct variables, and the tuples over them: stars expanded, tuples that give one
    // variable two values or a value outside its domain left out (they can never apply).
    std::vector<std::size_t> position; // list position -> scope position
    for (std::size_t v : list) {
        const auto at = std::find(scope.begin(), scope.end(), v);
        // For the list x y x the scope becomes x y and the positions 0, 1, 0, so the first and
        // third value of a tuple meet in one cell.
        position.push_back(static_cast<std::size_t>(at - scope.begin()));
        if (at == scope.end()) scope.push_back(v);
    }
    const double partial_bytes = tuple_bytes(scope.size());
    for (const std::vector<long long>& t : written) {
        // STAR doubles as "no value yet". Each written tuple starts as one such row and is refined
        // position by position; rows that contradict a domain or an earlier value drop out. With x
        // in {1,2}, the tuple (*,3) over x y becomes (1,3) and (2,3).
        std::vector<std::vector<long long>> partial{std::vector<long long>(scope.size(), STAR)};
        for (std::size_t p = 0; p < t.size() && !partial.empty(); ++p) {
            const std::vector<long long>& domain = vars_[list[p]].values;
            std::vector<std::vector<long long>> next;
            for (std::vector<long long>& u : partial) {
                long long& cell = u[position[p]];
                if (t[p] == STAR) {
                    // The variable already got a value at an earlier position, so a star here adds
                    // no choice.
                    if (cell != STAR) {
                        next.push_back(u);
                        continue;
                    }
                    charge(partial_bytes * static_cast<double>(domain.size()), what);
                    // cell refers into the row u, so each push_back copies the row with the next
                    // value in place.
                    for (long long v : domain) {
                        cell = v;
                        next.push_back(u);
                    }
                } else if (has(domain, t[p]) && (cell == STAR || cell == t[p])) {
                    cell = t[p];
                    next.push_back(u);
                }
                // Counts the rows under construction and those already stored together, so a few
                // tuples with many stars are stopped during the expansion and not after it.
                if (next.size() + tuples.size() > XCSP3_LIMIT)
                    throw Xcsp3Refusal(what + ": its stars expand to over a million tuples");
            }
            partial.swap(next);
        }
        // The set removes duplicates, which arise when the expansions of two written tuples
        // overlap.
        tuples.insert(partial.begin(), partial.end());
    }
    charge(partial_bytes * static_cast<double>(tuples.size()), what);
}

void Reader::shrink(std::size_t var, const std::vector<long long>& kept, const std::string& what) {
    // Changes the domain that later constraints and build() see. It belongs to the collecting
    // phase, because the shared tables of build() rely on domains that no longer change.
    vars_[var].values = kept;
    if (kept.empty())
        throw Xcsp3Refusal(what + " leaves variable " + vars_[var].name +
                           " no value, so the instance has no solution");
}

bool Reader::unary_extension(pugi::xml_node node, std::size_t args) {
    if (!node.child("list")) throw Xcsp3Refusal(describe(node) + " has no <list>");
    std::vector<std::size_t> list = expand(text_of(node, "list", args), describe(node));
    // After sorting, equal ends mean that the list names a single variable, possibly several
    // times. An empty or wider list returns false and is left to extension().
    std::sort(list.begin(), list.end());
    if (list.empty() || list.front() != list.back()) return false;
    std::vector<std::size_t> scope;
    std::set<std::vector<long long>> tuples;
    bool supports = true;
    extension_tuples(node, args, scope, tuples, supports);
    std::vector<long long> kept;
    // count() is 0 or 1, so the comparison keeps listed values for <supports> and unlisted ones
    // for <conflicts>: with domain 1, 2, 3 and the conflict 2, the values 1 and 3 stay.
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
    // The two lists are matched by position, so a difference in length leaves no sensible pairing.
    if (values.size() != list.size())
        throw Xcsp3Refusal(what + ": " + std::to_string(values.size()) + " values for " +
                           std::to_string(list.size()) + " variables");
    // A value outside the current domain leaves an empty one, and shrink() refuses the instance.
    // That also catches two instantiations that give one variable different values.
    for (std::size_t i = 0; i < list.size(); ++i)
        shrink(list[i],
               has(vars_[list[i]].values, values[i]) ? std::vector<long long>{values[i]}
                                                     : std::vector<long long>{},
               what);
}

// A group's arguments: compact lists ("x[]", "x[1..3]", "m[0][]") stand for their variables,
// one argument each, and "0x3" for three zeros; other words stay as written.
std::vector<std::string> Reader::argument_words(const std::string& text, const std::string& what) {
    std::vector<std::string> words;
    for (const std::string& w : split_words(text)) {
        const std::size_t bracket = w.find('[');
        const std::size_t times = w.find('x');
        // Only a slice of a known array is spread out; a word with '(' is an expression and stays
        // whole, as its brackets belong to an operand. The elements go in by name, so %0, %1 and
        // so on each stand for one variable.
        if (bracket != std::string::npos && bracket > 0 && w.find('(') == std::string::npos &&
            arrays_.count(w.substr(0, bracket))) {
            std::vector<std::size_t> cells;
            expand_array(w, what, cells);
            for (std::size_t v : cells)
                words.push_back(vars_[v].name);
        } else if (times != std::string::npos && times > 0 && is_integer_word(w.substr(0, times)) &&
                   is_integer_word(w.substr(times + 1))) {
            for (long long v : parse_integers(w, what))
                words.push_back(std::to_string(v));
        } else {
            words.push_back(w);
        }
        if (words.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many arguments");
    }
    return words;
}

// <slide>: its constraint over each window of its list (collect variables, offset apart;
// circular windows wrap around), as a group over the windows.
void Reader::collect_slide(pugi::xml_node node, std::size_t args, const std::string& group,
                           int depth) {
    const std::string what = describe(node);
    const pugi::xml_node list = node.child("list");
    pugi::xml_node templ;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && std::string(child.name()) != "list") {
            if (templ) throw Xcsp3Refusal(what + " holds more than one constraint");
            templ = child;
        }
    if (!list || !templ) throw Xcsp3Refusal(what + " needs a <list> and a constraint");
    if (list.next_sibling("list"))
        throw Xcsp3Refusal(what + " over several lists is not supported (" + where(node) + ")");
    std::string text = list.text().get();
    // The list may use the arguments of an enclosing group. They are filled in before the windows
    // are cut, because each window then brings arguments of its own.
    if (args) text = substitute(text, args_[args - 1].words, args_[args - 1].rest);
    const std::vector<std::string> xs = argument_words(text, what);
    const long long offset = list.attribute("offset").as_llong(1);
    const long long window = list.attribute("collect").as_llong(1);
    // Both are at least 1, so the loop below advances, and a window is no longer than the list. An
    // empty list is refused here too, since no window fits it.
    if (offset < 1 || window < 1 || static_cast<std::size_t>(window) > xs.size())
        throw Xcsp3Refusal(what + ": offset and collect must be from 1 to the list's length (" +
                           where(node) + ")");
    const bool circular = std::string(node.attribute("circular").value()) == "true";
    // Finds how many arguments the template names with %i, over all its text parts; %... starts
    // after them.
    struct Highest : pugi::xml_tree_walker {
        std::size_t rest = 0;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                rest = std::max(rest, arguments_used(n.value()));
            return true;
        }
    } highest;
    templ.traverse(highest);
    // Drops "source: " from the place, because collect() puts the source back in front when it
    // builds the origin.
    const std::string slide_where = node.attribute("id")
                                        ? std::string("slide ") + node.attribute("id").value()
                                        : where(node).substr(source_.size() + 2);
    const std::size_t n = xs.size(), step = static_cast<std::size_t>(offset),
                      width = static_cast<std::size_t>(window);
    std::size_t number = 0;
    // With 5 variables, 3 to a window and offset 1, a plain slide starts at 0, 1 and 2; a circular
    // one also at 3 and 4, where the remainder wraps the last window to entries 4, 0 and 1.
    for (std::size_t at = 0; circular ? at < n : at + width <= n; at += step) {
        std::vector<std::string> words;
        for (std::size_t k = 0; k < width; ++k)
            words.push_back(xs[(at + k) % n]);
        charge(32.0 * static_cast<double>(width + 1), what);
        // Each window becomes a set of arguments, as if it were the <args> of a group. After the
        // push, args_.size() is its number counted from 1, as Pending::args expects.
        args_.push_back(GroupArgs{std::move(words), highest.rest});
        if (args_.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many windows");
        collect(templ, args_.size(),
                (group.empty() ? slide_where : group) + ", window " + std::to_string(++number),
                depth + 1);
    }
}

// The nesting was counted (and bounded) by count() before: the recursion here is at most
// XCSP3_MAX_NESTING deep.
void Reader::collect(pugi::xml_node node, std::size_t args, const std::string& group, int depth) {
    const std::string kind = node.name();
    if (depth > XCSP3_MAX_NESTING)
        throw Xcsp3Refusal("<block> and <group> are nested more than " +
                           std::to_string(XCSP3_MAX_NESTING) + " deep");
    // The remaining attributes could change the meaning of a constraint, so an unknown one is
    // refused before the node is used. circular is known for slide alone.
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string name = a.name();
        if (name != "id" && name != "class" && name != "note" &&
            !(kind == "slide" && name == "circular"))
            throw Xcsp3Refusal(describe(node) + ": the attribute " + name + " is not supported (" +
                               where(node) + ")");
    }
    if (kind == "block") {
        // A block adds nothing of its own: its children keep the arguments and the place of
        // whatever surrounds it.
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) collect(child, args, group, depth + 1);
        return;
    }
    if (kind == "group") {
        // A group inside a group takes the arguments of its own <args>.
        pugi::xml_node templ;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element && std::string(child.name()) != "args") {
                // More than one constraint in a group has to be wrapped in a block, which counts
                // as one child here.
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
            bool uses_rest = false;
            bool for_each(pugi::xml_node& n) override {
                if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
                    rest = std::max(rest, arguments_used(n.value()));
                    uses_rest =
                        uses_rest || std::string(n.value()).find("%...") != std::string::npos;
                }
                return true;
            }
        } highest;
        templ.traverse(highest);
        const std::size_t rest = highest.rest;
        const bool uses_rest = highest.uses_rest;
        std::size_t number = 0;
        for (pugi::xml_node a : node.children("args")) {
            std::vector<std::string> words = argument_words(a.text().get(), describe(node));
            // Without %... every argument has its %i: more arguments are a slip of the writer
            // (a whole list meant for %0, say), refused rather than left out.
            if (!uses_rest && words.size() > rest)
                throw Xcsp3Refusal(describe(node) + ": <args> " + std::to_string(number + 1) +
                                   " gives " + std::to_string(words.size()) +
                                   " arguments, but its constraint uses " + std::to_string(rest) +
                                   " (" + where(a) + ")");
            double bytes = 32;
            for (const std::string& w : words)
                bytes += 32 + static_cast<double>(w.size());
            charge(bytes, describe(node));
            // Kept for the whole run, since the pending constraints substitute their texts during
            // build(), long after this loop.
            args_.push_back(GroupArgs{std::move(words), rest});
            collect(templ, args_.size(), group_where + ", <args> " + std::to_string(++number),
                    depth + 1);
        }
        return;
    }
    // An extension over one variable is applied to its domain at once and leaves no constraint.
    // Otherwise the call returns false and the node goes on to be recorded.
    if (kind == "extension" && unary_extension(node, args)) return;
    if (kind == "instantiation") {
        instantiation(node, args);
        return;
    }
    if (kind == "slide") return collect_slide(node, args, group, depth);
    // Tested now although the handler runs in build(), so an unsupported kind is refused before
    // its constraint is recorded.
    if (!handler(kind))
        throw Xcsp3Refusal("the constraint " + describe(node) + " (" + where(node) +
                           ") is not supported (" + xcsp3_kind_list() + " are)");
    // Inside a group or slide the line of the template would be the same for each instance, so the
    // origin names the group with its <args> or window instead.
    const std::string place = group.empty() ? where(node) : source_ + ": " + group;
    Pending p{node, args, kind + " (" + place + ")"};
    charge(CONSTRAINT_BYTES + static_cast<double>(p.origin.size()), describe(node));
    pending_.push_back(std::move(p));
}

// ---------------------------------------------------------------- translated at the end

void Reader::build() {
    // Adds the declared variables in order, before a constraint can create an auxiliary one. That
    // makes a variable's index in vars_ its number in the model, which term_var() and vars_of()
    // take for granted.
    for (const XVar& v : vars_) {
        // Tested here and not at the declaration, because a domain that starts too large may have
        // been shrunk by a unary extension or an instantiation.
        if (v.values.size() > XCSP3_MAX_DOMAIN)
            throw Xcsp3Refusal("variable " + v.name + " has " + std::to_string(v.values.size()) +
                               " values; a CSP file allows at most " +
                               std::to_string(XCSP3_MAX_DOMAIN));
        // The final true marks the variable as one of the instance; the converter collects its
        // names by that flag.
        model_.add_var(v.name, std::vector<FdValue>(v.values.begin(), v.values.end()), true);
        out_.symbolic.push_back(v.symbolic);
    }
    // From here on expression_var() may create variables. Earlier, an auxiliary variable would
    // have taken the number of a declared one.
    building_ = true;
    for (const Pending& p : pending_)
        translate(p);
}

Reader::Handler Reader::handler(const std::string& kind) {
    // Generated from the same list as the method declarations and the names in messages, so a kind
    // added to xcsp3_kinds.def needs a kind_ method to compile.
    static const std::pair<const char*, Handler> HANDLERS[] = {
#define XCSP3_KIND(name, how) {#name, &Reader::kind_##name},
#include "xcsp3/xcsp3_kinds.def"
#undef XCSP3_KIND
    };
    for (const auto& h : HANDLERS)
        if (kind == h.first) return h.second;
    return nullptr;
}

// A refusal from inside a constraint names its line, unless it already does.
void Reader::translate(const Pending& p) {
    try {
        (this->*handler(p.node.name()))(p);
    } catch (const Xcsp3Refusal& refusal) {
        const std::string message = refusal.what(), place = where(p.node);
        // Wrapped once at most: a message that already holds the line or the constraint's origin
        // is passed on unchanged.
        if (message.find(place) != std::string::npos || message.find(p.origin) != std::string::npos)
            throw;
        throw Xcsp3Refusal(message + " (" + place + ")");
    }
}

void Reader::kind_extension(const Pending& p) {
    extension(p);
}
void Reader::kind_intension(const Pending& p) {
    intension(p);
}
void Reader::kind_allDifferent(const Pending& p) {
    all_different(p);
}
// Shares its code with ordered: each entry is compared with the next, here by equality, which
// makes the whole list equal.
void Reader::kind_allEqual(const Pending& p) {
    ordered(p, true);
}
void Reader::kind_ordered(const Pending& p) {
    ordered(p, false);
}
void Reader::kind_sum(const Pending& p) {
    sum(p);
}
void Reader::kind_count(const Pending& p) {
    count_constraint(p);
}
void Reader::kind_element(const Pending& p) {
    element(p);
}
void Reader::kind_cardinality(const Pending& p) {
    cardinality(p);
}
// regular and mdd differ in how the start and final states are found; layered() then treats them
// alike.
void Reader::kind_regular(const Pending& p) {
    layered(p, false);
}
void Reader::kind_mdd(const Pending& p) {
    layered(p, true);
}
void Reader::kind_channel(const Pending& p) {
    channel(p);
}
void Reader::kind_minimum(const Pending& p) {
    extremum(p, true);
}
void Reader::kind_maximum(const Pending& p) {
    extremum(p, false);
}
void Reader::kind_nValues(const Pending& p) {
    n_values(p);
}
// Read as they come (collect()); never pending.
void Reader::kind_instantiation(const Pending&) {}

void Reader::relation2(FdVar a, FdVar b, std::function<bool(FdValue, FdValue)> pred,
                       const std::string& origin) {
    charge(CONSTRAINT_BYTES, origin);
    // The scope given to the model names a variable once. When both sides are the same variable,
    // the predicate receives its value twice.
    if (a == b)
        model_.relation(
            {a}, [pred](const FdValue* v) { return pred(v[0], v[0]); }, origin);
    else
        model_.relation(
            {a, b}, [pred](const FdValue* v) { return pred(v[0], v[1]); }, origin);
}

void Reader::relation_of(const std::vector<FdVar>& vars, std::function<bool(const FdValue*)> pred,
                         const std::string& origin) {
    charge(CONSTRAINT_BYTES, origin);
    std::vector<FdVar> scope;
    std::vector<std::size_t> position;
    for (FdVar v : vars) {
        const auto at = std::find(scope.begin(), scope.end(), v);
        position.push_back(static_cast<std::size_t>(at - scope.begin()));
        if (at == scope.end()) scope.push_back(v);
    }
    // No repetition: the predicate can read the model's values directly, without the copy that the
    // other branch makes for each call.
    if (scope.size() == vars.size()) return model_.relation(vars, std::move(pred), origin);
    model_.relation(
        scope,
        [pred, position](const FdValue* values) {
            // Rebuilds the values in the order of vars. For vars e, x, x, n the scope is e, x, n
            // and the positions are 0, 1, 1, 2, so the predicate still sees four values.
            std::vector<FdValue> all;
            for (std::size_t at : position)
                all.push_back(values[at]);
            return pred(all.data());
        },
        origin);
}

// An auxiliary variable equal to an expression over a few variables: its values are those the
// expression takes over their domains (a combination where it is undefined has none).
FdVar Reader::expression_var(const std::string& text, const std::string& what) {
    // Before build() the declared variables are not in the model, so neither their domains nor a
    // number for the new variable would be right. An expression in a list that is read during
    // collection is therefore refused.
    if (!building_) throw Xcsp3Refusal(what + ": the expression " + text + " cannot stand there");
    const Xcsp3Expression e(
        text, [&](const std::string& name) { return static_cast<int>(variable(name, what)); },
        what);
    std::vector<const std::vector<FdValue>*> domains;
    // Kept as a double, since the product of several domain sizes can pass the range of an integer
    // before it is compared with the limit.
    double combinations = 1;
    for (int v : e.scope()) {
        domains.push_back(&domain(v));
        combinations *= static_cast<double>(domain(v).size());
    }
    // Has to come before the enumeration, whose arithmetic does not test for overflow.
    e.check_range(domains);
    if (combinations > static_cast<double>(XCSP3_LIMIT))
        throw Xcsp3Refusal(what + ": the expression " + text + " takes over a million " +
                           "combinations of values");
    charge(combinations * 8 + CONSTRAINT_BYTES, what);
    std::set<FdValue> values;
    std::vector<FdValue> at(domains.size());
    std::vector<std::size_t> index(domains.size(), 0);
    // Goes through the combinations of the domains, the last variable fastest, and collects the
    // values reached. mul(x,3) with x in 1, 2 gives 3 and 6. An expression without variables gets
    // a single round.
    for (bool more = true; more;) {
        for (std::size_t i = 0; i < domains.size(); ++i)
            at[i] = (*domains[i])[index[i]];
        FdValue out = 0;
        if (e.value(at.data(), out)) values.insert(out);
        more = false;
        for (std::size_t i = domains.size(); i-- > 0;) {
            if (++index[i] < domains[i]->size()) {
                more = true;
                break;
            }
            index[i] = 0;
        }
    }
    if (values.empty()) throw Xcsp3Refusal(what + ": the expression " + text + " is never defined");
    const FdVar result = introduce(std::vector<FdValue>(values.begin(), values.end()), what);
    // The scope has the expression's variables first and the result last, so the predicate can
    // hand the front of the array to the expression and compare with v[n]. Combinations without a
    // value are excluded by the same test.
    std::vector<FdVar> scope(e.scope().begin(), e.scope().end());
    scope.push_back(result);
    const std::size_t n = e.scope().size();
    model_.relation(
        scope,
        [e, n](const FdValue* v) {
            FdValue out = 0;
            return e.value(v, out) && out == v[n];
        },
        what);
    return result;
}

// sum coefs[i]*vars[i] + offset, compared by the condition; a variable twice gets one term.
void Reader::linear(std::vector<FdValue> coefs, std::vector<FdVar> vars, FdValue offset,
                    const Condition& c, const std::string& what, const std::string& origin) {
    // A variable on the right side moves to the left with coefficient -1, which is why the bound
    // passed further down is 0 in that case.
    if (c.on_var) {
        coefs.push_back(-1);
        vars.push_back(static_cast<FdVar>(c.var));
    }
    // Adds up the coefficients of a variable that appears more than once, the condition's variable
    // included. x + x <= 4 becomes 2x <= 4, and a variable that cancels out is dropped.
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
        // Moves the constant part to the right: sum + 2 <= 10 is posted as sum <= 8.
        if (__builtin_sub_overflow(bound, offset, &rhs))
            throw Xcsp3Refusal(what + ": its bound is beyond 64-bit integers");
        // Nothing is left but constants, so the sum is 0 and the comparison can be decided now: it
        // is either impossible, which ends the conversion, or noted and omitted.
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
    // A range is two constraints, one per end. One end may turn out to hold without variables and
    // be noted while the other is treated the same way on its own.
    if (c.in_range) {
        post(FdRel::Ge, c.lo);
        post(FdRel::Le, c.hi);
    } else {
        post(c.rel, c.on_var ? 0 : c.k);
    }
}

// A group's table without parameters, over scopes whose variables have the same domains in
// the same pattern, keeps one set of tuples for all of them (a million tuples over many pairs
// of triples is read and kept once).
void Reader::extension(const Pending& p) {
    const std::string what = describe(p.node);
    const pugi::xml_node written =
        p.node.child("supports") ? p.node.child("supports") : p.node.child("conflicts");
    // A table with parameters differs from instance to instance. A missing table or list is not
    // shareable either, and is left to extension_tuples() to refuse.
    const bool shareable = written && p.node.child("list") &&
                           std::string(written.text().get()).find('%') == std::string::npos;
    SharedTable key;
    if (shareable) {
        const std::vector<std::size_t> list = expand(text_of(p.node, "list", p.args), what);
        for (std::size_t v : list) {
            // find() returns the first place of the variable, so equal variables get equal numbers
            // and the position itself marks a first appearance.
            key.pattern.push_back(
                static_cast<std::size_t>(std::find(list.begin(), list.end(), v) - list.begin()));
            key.domains.push_back(&vars_[v].values);
        }
        key.supports = static_cast<bool>(p.node.child("supports"));
        for (const SharedTable& known : shared_tables_[written.internal_object()]) {
            if (!known.same_as(key)) continue;
            std::vector<std::size_t> scope;
            // Takes the variables at their first appearance, the same order in which
            // extension_tuples() builds its scope, so the columns of the shared tuples fit.
            for (std::size_t at = 0; at < list.size(); ++at)
                if (key.pattern[at] == at) scope.push_back(list[at]);
            // The tuples were charged when they were first built; a reuse costs just the
            // constraint and its scope.
            charge(CONSTRAINT_BYTES + 8.0 * static_cast<double>(scope.size()), what);
            model_.table(vars_of(scope), known.tuples, known.supports, p.origin);
            return;
        }
    }
    std::vector<std::size_t> scope;
    std::set<std::vector<long long>> tuples;
    bool supports = true;
    extension_tuples(p.node, p.args, scope, tuples, supports);
    FdTuples rows; // sorted and distinct, as the set holds them
    rows.reserve(tuples.size());
    // Takes the nodes out one at a time, so the set shrinks as the rows grow and a large table is
    // not held twice in full.
    while (!tuples.empty()) {
        auto node = tuples.extract(tuples.begin());
        rows.emplace_back(node.value().begin(), node.value().end());
    }
    charge(CONSTRAINT_BYTES + tuple_bytes(scope.size()) * static_cast<double>(rows.size()), what);
    const auto shared = std::make_shared<const FdTuples>(std::move(rows));
    if (shareable) {
        // The domains are final (build()): the pointers stay valid and equal domains equal.
        std::vector<SharedTable>& known = shared_tables_[written.internal_object()];
        // The pointer is shared with the model, so remembering the table costs no second copy of
        // its tuples.
        if (known.size() < MAX_SHARED_TABLES) {
            key.tuples = shared;
            known.push_back(std::move(key));
        }
    }
    model_.table(vars_of(scope), shared, supports, p.origin);
}

void Reader::intension(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"function"});
    // The expression may stand in <function> or directly in <intension>.
    const std::string text =
        p.node.child("function") ? text_of(p.node, "function", p.args) : own_text(p.node, p.args);
    const Xcsp3Expression e(
        text, [&](const std::string& name) { return static_cast<int>(variable(name, what)); },
        what);
    std::vector<const std::vector<FdValue>*> domains;
    for (int v : e.scope())
        domains.push_back(&domain(v));
    // Comes before the expression is evaluated or handed to the model, since evaluation itself has
    // no overflow tests.
    e.check_range(domains);
    charge(CONSTRAINT_BYTES + 4.0 * static_cast<double>(text.size()), what);
    // No variable to enumerate, so the expression is evaluated once. nullptr is fine as nothing in
    // the tree reads a value.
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
    // The expression is captured by value; the copy shares the parsed tree, so the predicate stays
    // usable after this function returns.
    model_.relation(
        scope, [e](const FdValue* values) { return e.holds(values); }, p.origin);
}

void Reader::all_different(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "except", "matrix"});
    const std::vector<long long> except =
        p.node.child("except")
            ? sorted_distinct(parse_integers(text_of(p.node, "except", p.args), what))
            : std::vector<long long>{};
    const auto post = [&](const std::vector<FdVar>& vars) {
        charge(CONSTRAINT_BYTES + 8.0 * static_cast<double>(vars.size()), what);
        if (except.empty()) {
            std::vector<FdVar> sorted = vars;
            // Sorting a copy brings equal variables together. A variable cannot differ from
            // itself, so a repetition makes the constraint impossible.
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                throw Xcsp3Refusal(what + " names a variable twice, so it can never hold");
            model_.all_different(vars, p.origin);
            return;
        }
        // Values in `except` may repeat: pairwise different unless both take one of them.
        charge(CONSTRAINT_BYTES * static_cast<double>(vars.size()) *
                   static_cast<double>(vars.size()),
               what);
        // One binary relation per pair. Testing a alone is enough, because membership in except
        // matters just when both values are equal.
        for (std::size_t i = 0; i < vars.size(); ++i)
            for (std::size_t j = i + 1; j < vars.size(); ++j)
                relation2(
                    vars[i], vars[j],
                    [except](FdValue a, FdValue b) { return a != b || has(except, a); }, p.origin);
    };
    if (p.node.child("matrix")) {
        // Each row and each column.
        const std::vector<std::vector<FdVar>> rows =
            matrix(text_of(p.node, "matrix", p.args), what);
        for (const std::vector<FdVar>& row : rows)
            post(row);
        // The rows have equal lengths, so the first row gives the number of columns.
        for (std::size_t c = 0; c < rows[0].size(); ++c) {
            std::vector<FdVar> column;
            for (const std::vector<FdVar>& row : rows)
                column.push_back(row[c]);
            post(column);
        }
        return;
    }
    // Gathered first to see how many lists there are. Two or more are compared as tuples; a single
    // list, or variables given as plain text, goes on to the last part.
    std::vector<std::vector<FdVar>> lists;
    for (pugi::xml_node l : p.node.children("list")) {
        std::string text = l.text().get();
        if (p.args) text = substitute(text, args_[p.args - 1].words, args_[p.args - 1].rest);
        lists.emplace_back();
        for (const Term& t : terms(text, what))
            lists.back().push_back(term_var(t));
    }
    if (lists.size() > 1) {
        // Several lists: no two of them equal as tuples.
        if (!except.empty())
            throw Xcsp3Refusal(what + " over several lists with <except> is not supported");
        // Each pair of lists once. Three lists give the pairs (0,1), (0,2) and (1,2).
        for (std::size_t a = 0; a < lists.size(); ++a)
            for (std::size_t b = a + 1; b < lists.size(); ++b)
                differ_as_tuples(lists[a], lists[b], p.origin);
        return;
    }
    std::vector<FdVar> vars;
    for (const Term& t : terms(list_text(p.node, p.args), what))
        vars.push_back(term_var(t));
    post(vars);
}

// The rows of "(a,b,c)(d,e,f)", or of a two-dimensional slice "m[][]" of an array.
std::vector<std::vector<FdVar>> Reader::matrix(const std::string& text, const std::string& what) {
    std::vector<std::vector<FdVar>> rows;
    std::string compact;
    // Blanks carry no meaning in either notation, so they are removed before the first character
    // decides between a slice and written rows.
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch))) compact += ch;
    if (compact.empty()) throw Xcsp3Refusal(what + " has an empty <matrix>");
    if (compact[0] != '(') {
        const std::string id = compact.substr(0, compact.find('['));
        const auto array = arrays_.find(id);
        if (array == arrays_.end() || array->second.dims.size() != 2)
            throw Xcsp3Refusal(what + ": the matrix \"" + compact +
                               "\" is not a two-dimensional array");
        std::vector<std::size_t> cells;
        expand_array(compact, what, cells);
        // The last index tells how many columns the slice has: m[0..1][1..3] has 6 cells and a
        // width of 3, so it is cut into 2 rows. An empty last index takes the full second
        // dimension.
        const std::size_t last = compact.rfind('[');
        const std::string part = compact.substr(last + 1, compact.size() - last - 2);
        std::size_t width = array->second.dims[1];
        if (!part.empty()) {
            const std::vector<long long> idx = parse_integers(part, what);
            width = static_cast<std::size_t>(idx.back() - idx.front() + 1);
        }
        for (std::size_t at = 0; at < cells.size(); at += width)
            rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(at),
                              cells.begin() + static_cast<std::ptrdiff_t>(at + width));
        return rows;
    }
    for (std::size_t at = 0; at < compact.size();) {
        const std::size_t close = compact.find(')', at);
        if (compact[at] != '(' || close == std::string::npos)
            throw Xcsp3Refusal(what + ": a matrix must be written as (a,b,...)(c,d,...)");
        std::string row = compact.substr(at + 1, close - at - 1);
        // Commas become blanks so that a row can be read like a list, with integers and slices
        // allowed as entries.
        std::replace(row.begin(), row.end(), ',', ' ');
        rows.emplace_back();
        for (const Term& t : terms(row, what))
            rows.back().push_back(term_var(t));
        // Compared with the first row, since callers index columns by its length.
        if (rows.back().size() != rows.front().size())
            throw Xcsp3Refusal(what + ": the rows of its matrix differ in length");
        at = close + 1;
    }
    return rows;
}

// Two lists of the same length that differ in at least one place.
void Reader::differ_as_tuples(const std::vector<FdVar>& a, const std::vector<FdVar>& b,
                              const std::string& origin) {
    if (a.size() != b.size()) throw Xcsp3Refusal(origin + ": lists of different lengths");
    std::vector<FdVar> differs;
    charge((CONSTRAINT_BYTES + variable_bytes(0, 2)) * static_cast<double>(a.size()), origin);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The same variable in both lists cannot differ at this place, so it gives no literal.
        if (a[i] == b[i]) continue;
        differs.push_back(model_.add_bool(""));
        // The Boolean stands for "the lists differ at place i", written as a[i] - b[i] != 0.
        model_.linear_reif({1, -1}, {a[i], b[i]}, FdRel::Ne, 0, differs.back(), false, origin);
    }
    if (differs.empty())
        throw Xcsp3Refusal(origin + " compares a list with itself, so it can never hold");
    // At least one place has to differ. For (1,2) and (1,3) the second Boolean satisfies the
    // clause.
    model_.clause(differs, {}, origin);
}

// a <=lex b (a <lex b when strict): a Boolean per position says the lists agree before it.
void Reader::lex_pair(const std::vector<FdVar>& a, const std::vector<FdVar>& b, bool strict,
                      const std::string& origin) {
    if (a.size() != b.size()) throw Xcsp3Refusal(origin + ": lists of different lengths");
    charge((2 * CONSTRAINT_BYTES + variable_bytes(0, 2)) * static_cast<double>(a.size() + 1),
           origin);
    // Starts as the constant 1: before the first position the lists agree. Each round replaces it
    // by the Boolean for one position more.
    FdVar equal_so_far = model_.constant(1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // For a = (1,2) and b = (1,3), position 0 gives next = 1; position 1 demands 2 <= 3 and
        // gives next = 0. Once it is 0, the later positions are free, as the order is already
        // decided.
        const FdVar next = model_.add_bool("");
        const FdVar e = equal_so_far, x = a[i], y = b[i];
        // e -> x <= y, and next = (e and x == y)
        relation_of(
            {e, x, y, next},
            [](const FdValue* v) {
                return (v[0] == 0 || v[1] <= v[2]) && (v[3] != 0) == (v[0] != 0 && v[1] == v[2]);
            },
            origin);
        equal_so_far = next;
    }
    // Lists that agree at every place are equal; strict order forbids that by fixing the last
    // Boolean to 0. Otherwise equality is left open.
    if (strict) model_.linear({1}, {equal_so_far}, FdRel::Eq, 0, origin);
}

void Reader::kind_lex(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "matrix", "operator"});
    const std::vector<std::string> op = split_words(text_of(p.node, "operator", p.args));
    if (op.size() != 1 || (op[0] != "lt" && op[0] != "le" && op[0] != "gt" && op[0] != "ge"))
        throw Xcsp3Refusal(what + " needs an <operator> lt, le, gt or ge");
    // Descending order is written as ascending order with the two lists swapped, so lex_pair()
    // needs one direction only.
    const bool strict = op[0] == "lt" || op[0] == "gt", down = op[0] == "gt" || op[0] == "ge";
    std::vector<std::vector<std::vector<FdVar>>> sequences; // each in order
    if (p.node.child("matrix")) {
        const std::vector<std::vector<FdVar>> rows =
            matrix(text_of(p.node, "matrix", p.args), what);
        // Transposes the rows, because a matrix asks for both its rows and its columns to be in
        // order.
        std::vector<std::vector<FdVar>> columns(rows[0].size());
        for (const std::vector<FdVar>& row : rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                columns[c].push_back(row[c]);
        sequences = {rows, columns};
    } else {
        sequences.emplace_back();
        for (pugi::xml_node l : p.node.children("list")) {
            std::string text = l.text().get();
            if (p.args) text = substitute(text, args_[p.args - 1].words, args_[p.args - 1].rest);
            sequences[0].emplace_back();
            for (const Term& t : terms(text, what))
                sequences[0].back().push_back(term_var(t));
        }
    }
    // Comparing neighbours is enough, as lexicographic order is transitive.
    for (const auto& lists : sequences)
        for (std::size_t i = 0; i + 1 < lists.size(); ++i)
            lex_pair(down ? lists[i + 1] : lists[i], down ? lists[i] : lists[i + 1], strict,
                     p.origin);
}

// <clause>: x or not(y) or ..., over variables of 0 and 1.
void Reader::kind_clause(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list"});
    std::vector<FdVar> pos, neg;
    for (const std::string& w : split_words(list_text(p.node, p.args))) {
        // "not(x)" has 6 characters; dropping 4 in front and 1 behind leaves "x". The rest is
        // expanded as a list, so not(x[]) gives one negated literal per element.
        const bool negative = w.compare(0, 4, "not(") == 0 && w.back() == ')';
        for (std::size_t v : expand(negative ? w.substr(4, w.size() - 5) : w, what)) {
            // A clause reads a variable as true or false, so other values in its domain are
            // refused instead of being given a meaning.
            for (FdValue value : domain(static_cast<FdVar>(v)))
                if (value != 0 && value != 1)
                    throw Xcsp3Refusal(what + ": variable " + vars_[v].name + " is not of 0 and 1");
            (negative ? neg : pos).push_back(static_cast<FdVar>(v));
        }
    }
    if (pos.empty() && neg.empty())
        throw Xcsp3Refusal(what + " has no literal, so it can never hold");
    charge(CONSTRAINT_BYTES + 8.0 * static_cast<double>(pos.size() + neg.size()), what);
    model_.clause(pos, neg, p.origin);
}

void Reader::sum(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "coeffs", "condition"});
    if (!p.node.child("condition")) throw Xcsp3Refusal(what + " has no <condition>");
    const std::vector<Term> list = terms(list_text(p.node, p.args), what);
    // Without <coeffs> each term counts once.
    std::vector<long long> coefs(list.size(), 1);
    if (p.node.child("coeffs")) {
        const std::string written = text_of(p.node, "coeffs", p.args);
        // Looked at before parsing, so that a variable among the coefficients gets a message of
        // its own rather than a complaint about a bad number.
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
    // Integers in the list do not become variables: with the list x 3 and the coefficients 2 5,
    // the sum is 2x with offset 15.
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
    // Sorting a copy keeps the written list for the constraint and brings repetitions next to each
    // other.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw Xcsp3Refusal(what + " names a variable twice");
    const std::vector<long long> values = sorted_distinct(parse_integers(
        text_of(p.node, "values", p.args), what + " (only constant values are supported)"));
    charge(16.0 * static_cast<double>(values.size()), what);
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    const std::vector<FdValue> counted(values.begin(), values.end());
    // A variable on the right needs the counting form that takes one; a range is posted as two
    // counts, at least lo and at most hi.
    if (c.on_var)
        model_.count_var(vars_of(list), counted, c.rel, static_cast<FdVar>(c.var), p.origin);
    else if (c.in_range) {
        model_.count(vars_of(list), counted, FdRel::Ge, c.lo, p.origin);
        model_.count(vars_of(list), counted, FdRel::Le, c.hi, p.origin);
    } else
        model_.count(vars_of(list), counted, c.rel, c.k, p.origin);
}

// A Boolean that holds exactly when x meets the condition.
FdVar Reader::meets(FdVar x, const Condition& c, const std::string& origin) {
    // A new Boolean per call. element() uses one for each entry and asks for at least one of them
    // to be true.
    const FdVar b = model_.add_bool("");
    charge(CONSTRAINT_BYTES + variable_bytes(0, 2), origin);
    // A range is not one linear comparison, so it goes in as a relation over x and the Boolean;
    // the two other forms are linear and differ in whether the right side is a variable or k.
    if (c.in_range) {
        const FdValue lo = c.lo, hi = c.hi;
        relation2(
            x, b,
            [lo, hi](FdValue v, FdValue holds) { return (holds != 0) == (lo <= v && v <= hi); },
            origin);
    } else if (c.on_var) {
        model_.linear_reif({1, -1}, {x, static_cast<FdVar>(c.var)}, c.rel, 0, b, false, origin);
    } else {
        model_.linear_reif({1}, {x}, c.rel, c.k, b, false, origin);
    }
    return b;
}

// <element>: list[index] (from startIndex), or matrix[row][column], equal to <value> or meeting
// <condition>; without <index>, some entry of the list does.
void Reader::element(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "matrix", "index", "value", "condition"});
    // Equal flags mean both or neither, and either case is refused.
    if (static_cast<bool>(p.node.child("value")) == static_cast<bool>(p.node.child("condition")))
        throw Xcsp3Refusal(what + " needs one of <value> and <condition>");
    if (p.node.child("index").attribute("rank"))
        throw Xcsp3Refusal(what + ": the attribute rank of <index> is not supported");
    Condition c;
    if (p.node.child("value")) {
        // <value> is rewritten as the condition "equal to this variable", with an integer wrapped
        // as a constant, so the code below handles one form.
        const std::vector<Term> value = terms(text_of(p.node, "value", p.args), what);
        if (value.size() != 1) throw Xcsp3Refusal(what + ": <value> needs one variable or integer");
        c.on_var = true;
        c.var = static_cast<std::size_t>(term_var(value[0]));
    } else {
        c = condition(text_of(p.node, "condition", p.args), what);
    }
    const std::vector<Term> index =
        p.node.child("index") ? terms(text_of(p.node, "index", p.args), what) : std::vector<Term>{};
    // The entry picked, when the condition is not "equal to a variable".
    const auto picked = [&](const std::vector<FdVar>& entries) {
        // For "equal to a variable", that variable can itself be the picked entry, which saves an
        // auxiliary variable and a constraint.
        if (c.on_var && c.rel == FdRel::Eq) return static_cast<FdVar>(c.var);
        // The picked entry can take whatever some entry can, so its domain is the union of theirs.
        // The condition is then put on it.
        std::set<FdValue> values;
        for (FdVar e : entries)
            values.insert(domain(e).begin(), domain(e).end());
        charge(VALUE_BYTES * static_cast<double>(values.size()), what);
        const FdVar v = introduce(std::vector<FdValue>(values.begin(), values.end()), what);
        linear({1}, {v}, 0, c, what, p.origin);
        return v;
    };
    if (p.node.child("matrix")) {
        if (index.size() != 2)
            throw Xcsp3Refusal(what +
                               ": an element of a <matrix> needs an <index> of a row and a column");
        const std::vector<std::vector<FdVar>> rows =
            matrix(text_of(p.node, "matrix", p.args), what);
        // The rows are laid end to end, and the width passed below lets the model find row and
        // column again.
        std::vector<FdVar> flat;
        for (const std::vector<FdVar>& row : rows)
            flat.insert(flat.end(), row.begin(), row.end());
        charge(CONSTRAINT_BYTES + 16.0 * static_cast<double>(flat.size()), what);
        const pugi::xml_node m = p.node.child("matrix");
        const FdVar v = picked(flat);
        model_.element_var2d(term_var(index[0]), term_var(index[1]), flat,
                             m.attribute("startRowIndex").as_llong(0),
                             m.attribute("startColIndex").as_llong(0),
                             static_cast<FdValue>(rows[0].size()), v, p.origin);
        return;
    }
    const std::vector<Term> list = terms(list_text(p.node, p.args), what);
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    charge(CONSTRAINT_BYTES + 16.0 * static_cast<double>(list.size()), what);
    std::vector<FdVar> entries;
    for (const Term& t : list)
        entries.push_back(term_var(t));
    // Without an index no particular place is meant, so each entry gets a Boolean for "meets the
    // condition" and the clause asks for one of them.
    if (index.empty()) {
        // Some entry meets the condition.
        std::vector<FdVar> some;
        for (FdVar e : entries)
            some.push_back(meets(e, c, p.origin));
        model_.clause(some, {}, p.origin);
        return;
    }
    if (index.size() != 1) throw Xcsp3Refusal(what + ": <index> needs one variable or integer");
    // The index counts from startIndex, 0 when the attribute is absent: with base 1, index 1 picks
    // the first entry.
    const FdValue base = p.node.child("list").attribute("startIndex").as_llong(0);
    const FdVar i = term_var(index[0]), v = picked(entries);
    // A list of integers alone is passed as a table of values, the simpler form; one variable
    // among them requires the form over variables.
    if (std::none_of(list.begin(), list.end(), [](const Term& t) { return t.is_var; })) {
        std::vector<FdValue> table;
        for (const Term& t : list)
            table.push_back(t.value);
        model_.element(i, std::move(table), base, v, p.origin);
        return;
    }
    model_.element_var(i, std::move(entries), base, v, p.origin);
}

void Reader::cardinality(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "values", "occurs"});
    if (!p.node.child("values") || !p.node.child("occurs"))
        throw Xcsp3Refusal(what + " needs <list>, <values> and <occurs>");
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    const std::string values_text = text_of(p.node, "values", p.args);
    // A word that is not an integer or a range would be a variable, for which counting is not
    // offered here.
    for (const std::string& w : split_words(values_text))
        if (!is_integer_word(w))
            throw Xcsp3Refusal(what + ": values that are variables (" + w + ") are not supported");
    const std::vector<long long> values = parse_integers(values_text, what);
    // Each occurrence: an integer, a range lo..hi, or a variable.
    std::vector<Condition> occurs;
    for (const std::string& w : split_words(text_of(p.node, "occurs", p.args))) {
        Condition c;
        // A range is one occurrence bound, so it must be caught before terms(), which would spread
        // 1..3 into three separate integers.
        if (is_integer_word(w) && w.find("..") != std::string::npos) {
            c.in_range = true;
            const std::size_t dots = w.find("..");
            c.lo = parse_integers(w.substr(0, dots), what).at(0);
            c.hi = parse_integers(w.substr(dots + 2), what).at(0);
        } else {
            // A slice such as c[] supplies one count variable per element, so one word can add
            // several occurrences.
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
    // Values and occurrences are paired by position, so their numbers must agree after all
    // expansion.
    if (occurs.size() != values.size())
        throw Xcsp3Refusal(what + ": " + std::to_string(occurs.size()) + " occurrences for " +
                           std::to_string(values.size()) + " values");
    charge((CONSTRAINT_BYTES + 8.0 * static_cast<double>(list.size())) *
               static_cast<double>(values.size() + 1),
           what);
    // One count per value: equal to a variable, within a range, or equal to an integer.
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
    // With closed, the list may take no other values than those given. Each variable gets a unary
    // table of them; without the attribute other values stay possible.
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
    only_children(p.node, {"list", "operator", "lengths"});
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    std::vector<Term> lengths;
    if (p.node.child("lengths")) {
        lengths = terms(text_of(p.node, "lengths", p.args), what);
        // A length belongs to the gap after its variable. The last variable has no gap, so a final
        // length is accepted but not read.
        if (lengths.size() + 1 != list.size() && lengths.size() != list.size())
            throw Xcsp3Refusal(what + ": " + std::to_string(lengths.size()) + " lengths for " +
                               std::to_string(list.size()) + " variables");
    }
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
    // Neighbours are enough for the whole chain. Each pair is posted as x[i] + length - x[i+1] rel
    // 0: with length 3 and le this becomes x[i] - x[i+1] <= -3. A list of one variable posts
    // nothing.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        Condition c;
        c.rel = rel;
        std::vector<FdValue> coefs{1, -1};
        std::vector<FdVar> vars{static_cast<FdVar>(list[i]), static_cast<FdVar>(list[i + 1])};
        FdValue offset = 0;
        // A variable length joins the sum as a third term, while a constant one goes into the
        // offset.
        if (!lengths.empty() && lengths[i].is_var) {
            coefs.push_back(1);
            vars.push_back(static_cast<FdVar>(lengths[i].var));
        } else if (!lengths.empty()) {
            offset = lengths[i].value;
        }
        linear(coefs, vars, offset, c, what, p.origin);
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
    // State names are numbered from 0 in order of first use; asking again for a known name returns
    // its number.
    const auto state = [&](const std::string& name) {
        if (name.empty()) throw Xcsp3Refusal(what + ": a transition with an empty state");
        return states.emplace(name, static_cast<FdValue>(states.size())).first->second;
    };
    std::vector<std::vector<FdValue>> transitions;
    std::string text;
    // Blanks are removed first, so the triples can be cut at commas and brackets without further
    // skipping.
    for (char ch : text_of(p.node, "transitions", p.args))
        if (!std::isspace(static_cast<unsigned char>(ch))) text += ch;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t close = text.find(')', at);
        const std::size_t c1 = text.find(',', at), c2 = text.find(',', c1 + 1);
        if (text[at] != '(' || close == std::string::npos || c2 == std::string::npos || c2 > close)
            throw Xcsp3Refusal(what + ": transitions must be written as (state,value,state)");
        const std::vector<long long> value = parse_integers(text.substr(c1 + 1, c2 - c1 - 1), what);
        if (value.size() != 1) throw Xcsp3Refusal(what + ": a transition needs one value");
        // The braces are evaluated from left to right, so the source state is numbered before the
        // target.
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
        // A start or final state that occurs in no transition still gets a number; automaton()
        // then decides whether a word can be read from it.
        start.push_back(state(s[0]));
        for (const std::string& f : split_words(text_of(p.node, "final", p.args)))
            final_states.push_back(state(f));
        all.clear();
        for (const auto& st : states)
            all.push_back(st.second);
    }
    if (start.size() != 1) throw Xcsp3Refusal(what + " needs one start state");
    std::vector<FdVar> vars;
    for (std::size_t v : list)
        vars.push_back(static_cast<FdVar>(v));
    automaton(vars, transitions, start[0],
              std::set<FdValue>(final_states.begin(), final_states.end()), what, p.origin);
}

// Words (state, value, next state) read along the list from `start` to a final state: a
// state variable between each two list variables holds only the states that level can reach
// and from which a final state can still be reached, and each level gets a table of its own
// moves only.
void Reader::automaton(const std::vector<FdVar>& list,
                       const std::vector<std::vector<FdValue>>& moves, FdValue start,
                       const std::set<FdValue>& finals, const std::string& what,
                       const std::string& origin) {
    // reach[i] holds the states possible before variable i and level[i] the moves usable there.
    // The forward pass below fills both, and the backward pass thins them out.
    std::vector<std::set<FdValue>> reach(list.size() + 1);
    std::vector<std::vector<std::vector<FdValue>>> level(list.size());
    reach[0] = {start};
    double tuples = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::vector<FdValue>& d = domain(list[i]);
        // A move is usable when its state can be reached and its value is in this variable's
        // domain.
        for (const std::vector<FdValue>& m : moves)
            if (reach[i].count(m[0]) && std::binary_search(d.begin(), d.end(), m[1])) {
                level[i].push_back(m);
                reach[i + 1].insert(m[2]);
            }
        tuples += static_cast<double>(level[i].size());
        charge(tuple_bytes(3) * static_cast<double>(level[i].size()), what);
        if (tuples > static_cast<double>(XCSP3_LIMIT))
            throw Xcsp3Refusal(what + ": its levels hold over a million moves");
    }
    std::set<FdValue> alive;
    // Only the final states among those reached at the end may remain; the backward pass starts
    // from them.
    for (FdValue s : reach.back())
        if (finals.count(s)) alive.insert(s);
    reach.back() = alive;
    // Keeps a move when its target can still reach a final state. With the moves (0,5,0) and
    // (0,6,1), final state 1 and two variables that can take 5 and 6, the last level keeps
    // (0,6,1), so state 1 is useless after the first, which keeps (0,5,0).
    for (std::size_t i = list.size(); i-- > 0;) {
        std::vector<std::vector<FdValue>> kept;
        std::set<FdValue> from;
        for (std::vector<FdValue>& m : level[i])
            if (reach[i + 1].count(m[2])) {
                from.insert(m[0]);
                kept.push_back(std::move(m));
            }
        level[i].swap(kept);
        reach[i] = from;
    }
    // The start state survives just when some word leads from it to a final state. An empty set
    // also would leave a state variable without values, so this has to come first.
    if (reach[0].empty())
        throw Xcsp3Refusal(what +
                           " accepts no word over its list, so the instance has no solution");
    charge(static_cast<double>(list.size()) * (CONSTRAINT_BYTES + variable_bytes(0, 4)), what);
    // The first state variable has the start as its one value, which anchors the chain of tables.
    FdVar from = introduce({start}, what);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FdVar to =
            introduce(std::vector<FdValue>(reach[i + 1].begin(), reach[i + 1].end()), what);
        // Neighbouring tables share a state variable, and that link turns the separate levels into
        // one word. The moves are handed over, so level[i] is used up here.
        model_.table({from, list[i], to}, std::move(level[i]), true, origin);
        from = to;
    }
}

// <stretch>: runs of equal values, each value's runs within its widths, the values that may
// follow one another in `patterns`; as an automaton over (value, length of its run).
void Reader::kind_stretch(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "values", "widths", "patterns"});
    const std::vector<std::size_t> list = expand(list_text(p.node, p.args), what);
    const std::vector<long long> values = parse_integers(text_of(p.node, "values", p.args), what);
    const std::vector<std::string> widths = split_words(text_of(p.node, "widths", p.args));
    if (widths.size() != values.size())
        throw Xcsp3Refusal(what + ": " + std::to_string(widths.size()) + " widths for " +
                           std::to_string(values.size()) + " values");
    std::vector<std::pair<long long, long long>> width;
    for (const std::string& w : widths) {
        const std::vector<long long> r = parse_integers(w, what);
        if (r.empty() || r.front() < 1)
            throw Xcsp3Refusal(what + ": the width " + w + " is not a range of lengths from 1");
        // A run cannot be longer than the list, so cutting the upper end loses nothing and keeps
        // the number of states small. If the lower end is then above the upper one, the value
        // cannot be used and is skipped later.
        width.push_back(
            {r.front(), std::min<long long>(r.back(), static_cast<long long>(list.size()))});
    }
    std::set<std::pair<long long, long long>> patterns;
    const bool patterned = static_cast<bool>(p.node.child("patterns"));
    if (patterned)
        for (const std::vector<long long>& t :
             parse_tuples(text_of(p.node, "patterns", p.args), 2, what))
            patterns.insert({t[0], t[1]});
    // State 0 starts; state 1 + offset[j] + r - 1 is "a run of values[j] of length r".
    std::vector<FdValue> offset;
    // Widths 1..2 and 2..3 give the offsets 1 and 3 and 6 states in all: states 1 and 2 are runs
    // of the first value, 3 to 5 runs of the second.
    FdValue states = 1;
    for (const auto& w : width) {
        offset.push_back(states);
        states += std::max<long long>(w.second, 0);
        // The number of moves grows at most with states times values, so this product is tested
        // before they are generated.
        if (static_cast<double>(states) * static_cast<double>(values.size()) >
            static_cast<double>(XCSP3_LIMIT))
            throw Xcsp3Refusal(what + ": its runs need over a million states");
    }
    std::vector<std::vector<FdValue>> moves;
    std::set<FdValue> finals;
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (width[j].second < width[j].first) continue;
        moves.push_back({0, values[j], offset[j]});
        // A run of length r either grows by one or, once it has its least length, ends: at the end
        // of the list, which makes its state final, or by a change to another value.
        for (long long r = 1; r <= width[j].second; ++r) {
            const FdValue here = offset[j] + r - 1;
            if (r >= width[j].first) finals.insert(here);
            if (r < width[j].second) moves.push_back({here, values[j], here + 1});
            // Too short to stop, so no move to another value leaves this state.
            if (r < width[j].first) continue;
            for (std::size_t k = 0; k < values.size(); ++k)
                if (values[k] != values[j] && width[k].second >= width[k].first &&
                    (!patterned || patterns.count({values[j], values[k]})))
                    moves.push_back({here, values[k], offset[k]});
        }
    }
    charge(tuple_bytes(3) * static_cast<double>(moves.size()), what);
    std::vector<FdVar> vars;
    for (std::size_t v : list)
        vars.push_back(static_cast<FdVar>(v));
    automaton(vars, moves, 0, finals, what, p.origin);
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
    // The entries may stand as plain text for a single list; positions then count from 0.
    const std::vector<std::size_t> x =
        lists.empty() ? expand(own_text(p.node, p.args), what) : list_of(lists[0]);
    const FdValue sx = lists.empty() ? 0 : lists[0].attribute("startIndex").as_llong(0);
    // Restricts a variable to the positions lo to lo + n - 1 by a unary table. Values outside
    // would point to no entry, and the pairwise relations alone would let them pass.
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
            // Also confines x[i] to 0 and 1. With three entries counted from 0, value = 2 goes
            // with the list 0, 0, 1.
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
            // Pairs with j above i suffice, since the relation reads the same from both sides.
            // x[i] = i needs no test: (1,0,2) is allowed, with 0 and 1 pointing to each other and
            // 2 to itself.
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
    // Every entry of the first list needs a partner of its own in the second, which a shorter
    // second list cannot offer.
    if (x.size() > y.size())
        throw Xcsp3Refusal(what + ": its first list is longer than its second");
    charge(CONSTRAINT_BYTES * static_cast<double>(x.size()) * static_cast<double>(y.size()), what);
    const bool both = x.size() == y.size();
    for (std::size_t i = 0; i < x.size(); ++i)
        within(x[i], sy, y.size());
    // The second list is confined just when the lists are as long. Otherwise some of its entries
    // have no partner and may take values that are no position.
    if (both)
        for (std::size_t j = 0; j < y.size(); ++j)
            within(y[j], sx, x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) {
            const FdValue vi = sx + static_cast<FdValue>(i), vj = sy + static_cast<FdValue>(j);
            relation2(
                static_cast<FdVar>(x[i]), static_cast<FdVar>(y[j]),
                [vi, vj, both](FdValue a, FdValue b) {
                    // In the one-way case, x[i] = j forces y[j] = i, while y[j] = i alone forces
                    // nothing.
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
    // The extremum is the value of some entry, so the union of the domains is large enough for it.
    std::set<FdValue> values;
    for (FdVar v : list) {
        values.insert(domain(v).begin(), domain(v).end());
        charge(VALUE_BYTES * static_cast<double>(domain(v).size()), what);
    }
    charge((CONSTRAINT_BYTES * 3 + variable_bytes(0, 2)) * static_cast<double>(list.size()), what);
    const FdVar m = introduce(std::vector<FdValue>(values.begin(), values.end()), what);
    std::vector<FdVar> reached;
    for (FdVar v : list) {
        // This bounds m on one side only; without the clause below, m could be lower than each
        // entry, or higher for a maximum.
        model_.linear({1, -1}, {m, v}, minimum ? FdRel::Le : FdRel::Ge, 0, p.origin);
        reached.push_back(model_.add_bool(""));
        model_.linear_reif({1, -1}, {m, v}, FdRel::Eq, 0, reached.back(), false, p.origin);
    }
    model_.clause(reached, {}, p.origin);
    // The condition applies to m, so it can be a constant, a range or a variable as for a sum.
    linear({1}, {m}, 0, c, what, p.origin);
}

// <noOverlap>: per pair of boxes, one of them before the other in some dimension (a box with
// a length 0 overlaps nothing unless zeroIgnored is false).
void Reader::kind_noOverlap(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"origins", "lengths"});
    const std::string origins = text_of(p.node, "origins", p.args);
    const std::string lengths = text_of(p.node, "lengths", p.args);
    // An absent attribute reads as an empty text, so zero lengths are ignored unless the file says
    // "false".
    const bool zero_ignored = std::string(p.node.attribute("zeroIgnored").value()) != "false";
    std::vector<std::vector<FdVar>> o, l;
    // A bracket means boxes of several dimensions, one row per box. Plain lists are wrapped as
    // boxes of one dimension, so the code below has one form to handle.
    if (origins.find('(') != std::string::npos) {
        o = matrix(origins, what);
        l = matrix(lengths, what);
    } else {
        for (const Term& t : terms(origins, what))
            o.push_back({term_var(t)});
        for (const Term& t : terms(lengths, what))
            l.push_back({term_var(t)});
    }
    if (o.size() != l.size() || (!o.empty() && o[0].size() != l[0].size()))
        throw Xcsp3Refusal(what + ": its origins and lengths differ in number");
    const std::size_t dims = o.empty() ? 0 : o[0].size();
    charge(static_cast<double>(o.size()) * static_cast<double>(o.size()) *
               static_cast<double>(2 * dims + 2) * (CONSTRAINT_BYTES + variable_bytes(0, 2)),
           what);
    const auto literal = [&](std::vector<FdValue> coefs, std::vector<FdVar> vars, FdRel rel,
                             FdValue rhs) {
        const FdVar b = model_.add_bool("");
        model_.linear_reif(std::move(coefs), std::move(vars), rel, rhs, b, false, p.origin);
        return b;
    };
    // Each pair once. The clause holds when one literal does: with origins 0 and 2 and lengths 2
    // and 3 in one dimension, 0 + 2 <= 2 holds and the boxes just touch.
    for (std::size_t i = 0; i < o.size(); ++i)
        for (std::size_t j = i + 1; j < o.size(); ++j) {
            std::vector<FdVar> apart;
            for (std::size_t k = 0; k < dims; ++k) {
                // o_i + l_i <= o_j, or o_j + l_j <= o_i
                apart.push_back(literal({1, 1, -1}, {o[i][k], l[i][k], o[j][k]}, FdRel::Le, 0));
                apart.push_back(literal({1, 1, -1}, {o[j][k], l[j][k], o[i][k]}, FdRel::Le, 0));
                if (zero_ignored) {
                    // A box with length 0 in one dimension counts as apart from the other box,
                    // whatever their origins are.
                    apart.push_back(literal({1}, {l[i][k]}, FdRel::Eq, 0));
                    apart.push_back(literal({1}, {l[j][k]}, FdRel::Eq, 0));
                }
            }
            model_.clause(apart, {}, p.origin);
        }
}

// <cumulative>: at each time, the heights of the tasks running then, compared by the
// condition; a Boolean per task and time says whether the task runs then.
void Reader::kind_cumulative(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"origins", "lengths", "heights", "condition"});
    const std::vector<Term> o = terms(text_of(p.node, "origins", p.args), what);
    const std::vector<Term> l = terms(text_of(p.node, "lengths", p.args), what);
    const std::vector<Term> h = terms(text_of(p.node, "heights", p.args), what);
    if (o.size() != l.size() || o.size() != h.size())
        throw Xcsp3Refusal(what + ": its origins, lengths and heights differ in number");
    for (const Term& t : l)
        if (t.is_var) throw Xcsp3Refusal(what + ": lengths that are variables are not supported");
    for (const Term& t : h)
        if (t.is_var) throw Xcsp3Refusal(what + ": heights that are variables are not supported");
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    // The times at which some task could run, for some start in its domain. Other times need no
    // constraint of their own and are not visited.
    std::set<FdValue> times;
    std::vector<FdVar> start;
    for (std::size_t i = 0; i < o.size(); ++i) {
        start.push_back(term_var(o[i]));
        // A task without length or height adds nothing to a sum, so it brings no times. Its start
        // is still in the vector, which keeps indices equal in all four lists.
        if (l[i].value <= 0 || h[i].value == 0) continue;
        for (FdValue s : domain(start[i])) {
            // A task runs from its start to just before start + length: starts 0 and 4 with length
            // 2 give the times 0, 1, 4 and 5.
            for (FdValue t = s; t < s + l[i].value; ++t) {
                times.insert(t);
                if (times.size() > XCSP3_LIMIT)
                    throw Xcsp3Refusal(what + ": its tasks span over a million times");
            }
        }
    }
    charge(static_cast<double>(times.size()) * static_cast<double>(o.size()) *
               (CONSTRAINT_BYTES + variable_bytes(0, 2)),
           what);
    for (FdValue t : times) {
        std::vector<FdValue> coefs;
        std::vector<FdVar> running;
        for (std::size_t i = 0; i < o.size(); ++i) {
            const FdValue length = l[i].value;
            if (length <= 0 || h[i].value == 0) continue;
            const std::vector<FdValue>& d = domain(start[i]);
            // Only a start in t - length + 1 .. t runs at t.
            if (std::lower_bound(d.begin(), d.end(), t - length + 1) ==
                std::upper_bound(d.begin(), d.end(), t))
                continue;
            const FdVar b = model_.add_bool("");
            relation2(
                start[i], b,
                [t, length](FdValue s, FdValue runs) {
                    return (runs != 0) == (s <= t && t < s + length);
                },
                p.origin);
            coefs.push_back(h[i].value);
            running.push_back(b);
        }
        // The heights of the tasks running at t, each counted when its Boolean is 1, are compared
        // with the limit as an ordinary sum.
        linear(coefs, running, 0, c, what, p.origin);
    }
}

// <circuit>: x[i] = j says j follows i; the entries that do not point to themselves form one
// cycle (of <size> entries when given). The successors are all different; a rank per entry
// counts the steps from the cycle's first entry (its root, the lowest that is on it), and
// every step either adds one to the rank or returns to the root.
void Reader::kind_circuit(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "size"});
    std::vector<FdVar> x;
    for (const Term& t : terms(list_text(p.node, p.args), what))
        x.push_back(term_var(t));
    const std::size_t n = x.size();
    if (n < 2) throw Xcsp3Refusal(what + " over fewer than two entries can never hold");
    const FdValue s = p.node.child("list").attribute("startIndex").as_llong(0);
    charge(static_cast<double>(n) *
                   (8 * CONSTRAINT_BYTES + variable_bytes(0, n) * 2 + 5 * variable_bytes(0, 2)) +
               CONSTRAINT_BYTES * static_cast<double>(n) * static_cast<double>(n) / 2,
           what);
    // The value that stands for each entry: with startIndex 1 and three entries these are 1, 2 and
    // 3.
    std::vector<FdValue> positions(n);
    for (std::size_t i = 0; i < n; ++i)
        positions[i] = s + static_cast<FdValue>(i);
    // Confines the successors to real positions, so that the ranks can be looked up through them.
    std::vector<std::vector<FdValue>> inside;
    for (FdValue v : positions)
        inside.push_back({v});
    std::vector<FdVar> rank, loop, root;
    for (std::size_t i = 0; i < n; ++i) {
        model_.table({x[i]}, inside, true, p.origin);
        std::vector<FdValue> ranks(n);
        std::iota(ranks.begin(), ranks.end(), 0);
        rank.push_back(model_.add_var("", ranks));
        // True exactly when the entry points to itself, that is, when it is off the cycle.
        loop.push_back(model_.add_bool(""));
        model_.linear_reif({1}, {x[i]}, FdRel::Eq, positions[i], loop[i], false, p.origin);
    }
    // Together with the restriction to positions this makes the successors a permutation, so the
    // entries fall into separate cycles and loops. The ranks have to rule out a second cycle.
    model_.all_different(x, p.origin);
    for (std::size_t i = 0; i < n; ++i) {
        // An entry off the cycle has rank 0; the root is the entry on it with rank 0.
        model_.linear_reif({1}, {rank[i]}, FdRel::Eq, 0, loop[i], true, p.origin);
        const FdVar first = model_.add_bool("");
        model_.linear_reif({1}, {rank[i]}, FdRel::Eq, 0, first, false, p.origin);
        root.push_back(model_.add_bool(""));
        // The root is an entry with rank 0 that does not point to itself.
        relation_of(
            {loop[i], first, root[i]},
            [](const FdValue* v) { return (v[2] != 0) == (v[0] == 0 && v[1] != 0); }, p.origin);
        // Off the root, a step adds one to the rank: rank[x[i]] is rank[i] + 1, or 0.
        std::vector<FdValue> ranks(n);
        std::iota(ranks.begin(), ranks.end(), 0);
        // The rank of the successor, looked up in rank by x[i].
        const FdVar next = model_.add_var("", ranks);
        model_.element_var(x[i], rank, s, next, p.origin);
        const FdVar step = model_.add_bool(""), back = model_.add_bool("");
        model_.linear_reif({1, -1}, {next, rank[i]}, FdRel::Eq, 1, step, false, p.origin);
        model_.linear_reif({1}, {next}, FdRel::Eq, 0, back, false, p.origin);
        // Ranks cannot rise for ever around a cycle, so each cycle has a step back to rank 0 and
        // hence a root. With successors (1,2,0,3) counted from 0, the ranks are 0, 1, 2, 0: entry
        // 2 steps back to the root 0, and entry 3 is a loop.
        model_.clause({step, back, loop[i]}, {}, p.origin);
        // The root is the lowest entry on the cycle.
        for (std::size_t k = 0; k < i; ++k)
            model_.clause({loop[k]}, {root[i]}, p.origin);
    }
    // Exactly one root means exactly one cycle. It also rules out the case where every entry
    // points to itself.
    model_.linear(std::vector<FdValue>(n, 1), root, FdRel::Eq, 1, p.origin);
    if (!p.node.child("size")) return;
    // <size> entries on the cycle: the others point to themselves.
    const std::vector<Term> size = terms(text_of(p.node, "size", p.args), what);
    if (size.size() != 1) throw Xcsp3Refusal(what + ": <size> needs one variable or integer");
    std::vector<FdValue> coefs(n, 1);
    std::vector<FdVar> vars = loop;
    // Loops plus size equal n: with 4 entries and size 3, one entry points to itself. The size may
    // be a variable.
    coefs.push_back(1);
    vars.push_back(term_var(size[0]));
    model_.linear(coefs, vars, FdRel::Eq, static_cast<FdValue>(n), p.origin);
}

// <precedence>: a value of <values> (all values of the list in increasing order when absent)
// is taken only after the one before it in <values>; with covered, each is taken. The values
// taken so far are always a first part of <values>: an automaton over its length.
void Reader::kind_precedence(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "values"});
    std::vector<FdVar> list;
    for (const Term& t : terms(list_text(p.node, p.args), what))
        list.push_back(term_var(t));
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    std::set<FdValue> all;
    for (FdVar v : list)
        all.insert(domain(v).begin(), domain(v).end());
    // The set is ordered, so the default is the increasing order of the values that occur in some
    // domain.
    std::vector<long long> values(all.begin(), all.end());
    if (p.node.child("values")) {
        values = parse_integers(text_of(p.node, "values", p.args), what);
        // A repeated value would have two places in the order, and the map below could keep one of
        // them only.
        if (sorted_distinct(values).size() != values.size())
            throw Xcsp3Refusal(what + ": its <values> repeat a value");
    }
    // Read from <values>; when it is absent the attribute is empty and covered is false.
    const bool covered = std::string(p.node.child("values").attribute("covered").value()) == "true";
    std::map<FdValue, FdValue> place;
    for (std::size_t j = 0; j < values.size(); ++j)
        place[values[j]] = static_cast<FdValue>(j);
    const double moves_count =
        static_cast<double>(values.size() + 1) * static_cast<double>(all.size());
    if (moves_count > static_cast<double>(XCSP3_LIMIT))
        throw Xcsp3Refusal(what + ": its automaton would need over a million moves");
    charge(tuple_bytes(3) * moves_count, what);
    std::vector<std::vector<FdValue>> moves;
    const FdValue m = static_cast<FdValue>(values.size());
    // State q says that the first q of values have been taken. With the values 5, 7: in state 0 a
    // 5 leads to state 1 and a 7 has no move, so it cannot come first; in state 1 a 5 stays and a
    // 7 leads to state 2. A value outside the list changes nothing.
    for (FdValue q = 0; q <= m; ++q)
        for (FdValue a : all) {
            const auto j = place.find(a);
            if (j == place.end() || j->second < q)
                moves.push_back({q, a, q});
            else if (j->second == q)
                moves.push_back({q, a, q + 1});
        }
    std::set<FdValue> finals;
    // With covered only the full length m is final, so each value has to be taken; otherwise one
    // may stop in any state.
    for (FdValue q = covered ? m : 0; q <= m; ++q)
        finals.insert(q);
    automaton(list, moves, 0, finals, what, p.origin);
}

// The number of distinct values: per value a count of the list and whether it is above 0.
void Reader::n_values(const Pending& p) {
    const std::string what = describe(p.node);
    only_children(p.node, {"list", "condition", "except"});
    if (!p.node.child("condition")) throw Xcsp3Refusal(what + " has no <condition>");
    std::vector<std::size_t> list;
    // Integers in the list come in as constants, so they count towards the distinct values like
    // variables do.
    for (const Term& t : terms(list_text(p.node, p.args), what))
        list.push_back(static_cast<std::size_t>(term_var(t)));
    if (list.empty()) throw Xcsp3Refusal(what + " has an empty <list>");
    const Condition c = condition(text_of(p.node, "condition", p.args), what);
    std::set<FdValue> values;
    for (std::size_t v : list)
        values.insert(domain(static_cast<FdVar>(v)).begin(), domain(static_cast<FdVar>(v)).end());
    if (p.node.child("except"))
        for (long long v : parse_integers(text_of(p.node, "except", p.args), what))
            values.erase(v);
    charge(static_cast<double>(values.size()) *
               (3 * CONSTRAINT_BYTES + 8.0 * static_cast<double>(list.size()) +
                variable_bytes(0, list.size() + 3)),
           what);
    std::vector<FdValue> counts;
    // The possible counts run from 0 to the length of the list, both included.
    for (std::size_t k = 0; k <= list.size(); ++k)
        counts.push_back(static_cast<FdValue>(k));
    std::vector<FdVar> used;
    // The Boolean is 1 when the value occurs at least once, so the sum of these is the number of
    // distinct values: for (4,4,7) the counts 2 and 1 give two Booleans at 1.
    for (FdValue value : values) {
        const FdVar n = introduce(counts, what);
        model_.count_var(vars_of(list), {value}, FdRel::Eq, n, p.origin);
        used.push_back(model_.add_bool(""));
        model_.linear_reif({1}, {n}, FdRel::Ge, 1, used.back(), false, p.origin);
    }
    linear(std::vector<FdValue>(used.size(), 1), used, 0, c, what, p.origin);
}

} // namespace

std::string xcsp3_kind_list() {
    // Built from the same list as the handlers, so the message names the kinds that handler()
    // knows. group, slide and block are unrolled by collect() and added by hand.
    static const char* const NAMES[] = {
#define XCSP3_KIND(name, how) #name,
#include "xcsp3/xcsp3_kinds.def"
#undef XCSP3_KIND
    };
    std::string list;
    for (const char* name : NAMES)
        list += std::string(name) + ", ";
    return list + "group, slide and block";
}

bool read_xcsp3(const std::string& xml, const std::string& source, Xcsp3Model& out,
                std::string& error, double memory_limit) {
    // Starts from an empty model. On failure out may be partly filled and should not be read.
    out = Xcsp3Model();
    // Declared outside the reader's scope so that it outlives it: the pending constraints and the
    // keys of the kept tables refer to its nodes.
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
        // Reading just the first instance would silently drop the second, so two are refused.
        if (instance.next_sibling("instance"))
            throw Xcsp3Refusal("a second <instance> element; a file holds one problem");
        const std::string type = instance.attribute("type").value();
        // COP passes here so that the refusal can name the objective; without one, such an
        // instance is read like a CSP.
        if (type != "CSP" && type != "COP")
            throw Xcsp3Refusal("instances of type \"" + type + "\" are not supported (CSP is)");
        Reader reader(out, xml, source, memory_limit);
        // The parts are read in document order. Groups, slides and unary constraints look names up
        // while they are collected, so <variables> has to stand before <constraints>.
        for (pugi::xml_node part : instance.children()) {
            if (part.type() != pugi::node_element) continue;
            const std::string name = part.name();
            if (name == "variables") {
                reader.declare(part);
            } else if (name == "constraints") {
                // Has to precede collect(), which would otherwise unroll the groups before their
                // number is known to be acceptable.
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
        // After the loop, when no further constraint can shrink a domain. Handlers may therefore
        // treat domains as fixed.
        reader.build();
        // Passed on so that the compiler gets the remainder of the memory limit and not the whole
        // of it again.
        out.memory_used = reader.used();
    } catch (const Xcsp3Refusal& refusal) {
        error = source + ": " + refusal.what();
        return false;
    }
    return true;
}
