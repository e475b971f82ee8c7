// SPDX-License-Identifier: MIT
#include "xcsp3/xcsp3_expr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdlib>

#include "xcsp3/xcsp3_text.h"

namespace {

// Const and Var are leaves; the others keep their operands in Node::args, one at least, which lets
// evaluate() read args[0] without a test. evaluate(), bounds() and linear_terms() switch over
// these names, so a new operator needs a look at each of them as well as a row in OPERATORS.
enum class Op {
    Const,
    Var,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Abs,
    Neg,
    Dist,
    Min,
    Max,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Not,
    Imp,
    Iff,
    Xor,
    If,
    In,
    NotIn,
};

struct OpInfo {
    const char* name;
    Op op;
    std::size_t least, most; // arguments
};

// The largest size_t, so the "more than most" test in call() cannot be met by an operator without
// an upper limit.
constexpr std::size_t MANY = static_cast<std::size_t>(-1);
const OpInfo OPERATORS[] = {
    {"add", Op::Add, 2, MANY},  {"sub", Op::Sub, 2, 2},    {"mul", Op::Mul, 2, MANY},
    {"div", Op::Div, 2, 2},     {"mod", Op::Mod, 2, 2},    {"abs", Op::Abs, 1, 1},
    {"neg", Op::Neg, 1, 1},     {"dist", Op::Dist, 2, 2},  {"min", Op::Min, 1, MANY},
    {"max", Op::Max, 1, MANY},  {"eq", Op::Eq, 2, MANY},   {"ne", Op::Ne, 2, 2},
    {"lt", Op::Lt, 2, 2},       {"le", Op::Le, 2, 2},      {"gt", Op::Gt, 2, 2},
    {"ge", Op::Ge, 2, 2},       {"and", Op::And, 1, MANY}, {"or", Op::Or, 1, MANY},
    {"not", Op::Not, 1, 1},     {"imp", Op::Imp, 2, 2},    {"iff", Op::Iff, 2, MANY},
    {"xor", Op::Xor, 1, MANY},  {"if", Op::If, 3, 3},      {"in", Op::In, 2, 2},
    {"notin", Op::NotIn, 2, 2},
};

// Values beyond this may not be added or multiplied safely on the way.
constexpr long double SAFE = 4.0e18L;

} // namespace

// For In and NotIn, value is a flag: 0 when the members are constants held in set, 1 when they
// stand in args after the tested operand.
struct Xcsp3Expression::Node {
    Op op = Op::Const;
    FdValue value = 0;        // Const: the value; Var: the scope position
    std::vector<Node> args;   // operands
    std::vector<FdValue> set; // In, NotIn: the sorted values
};

namespace {

using Node = Xcsp3Expression::Node;

// Recursive descent with one cursor, at_: expression() reads a number, a variable or a call, and
// call() reads its operands through expression() again. The variables met are appended to the
// caller's scope vector. The parser keeps references to its arguments, so it must not outlive
// them.
class Parser {
  public:
    Parser(const std::string& text, const std::function<int(const std::string&)>& variable,
           const std::string& what, std::vector<int>& scope)
        : text_(text), variable_(variable), what_(what), scope_(scope) {}

    Node parse() {
        Node n = expression(0);
        skip();
        // Text left over after a complete expression, as in "eq(x,1) y", is an error rather than
        // being ignored.
        if (at_ != text_.size()) fail("unexpected \"" + text_.substr(at_, 12) + "\"");
        return n;
    }

  private:
    [[noreturn]] void fail(const std::string& why) const {
        throw Xcsp3Refusal(what_ + ": the expression " + why + " (at character " +
                           std::to_string(at_ + 1) + ")");
    }
    void skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    bool next_is(char c) {
        skip();
        return at_ < text_.size() && text_[at_] == c;
    }
    void expect(char c) {
        if (!next_is(c)) fail(std::string("needs '") + c + "'");
        ++at_;
    }
    static bool word_char(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }

    FdValue integer() {
        const std::size_t start = at_;
        if (text_[at_] == '-' || text_[at_] == '+') ++at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
            ++at_;
        const std::string token = text_.substr(start, at_ - start);
        const std::vector<long long> v = parse_integers(token, what_);
        if (v.size() != 1) fail("has the bad number \"" + token + "\"");
        return v[0];
    }

    Node expression(int depth) {
        // Checked before anything is read, so the recursion of the parser, and later that of the
        // functions walking the tree, stays bounded whatever the input.
        if (depth >= XCSP3_MAX_EXPRESSION_DEPTH)
            fail("is nested more than " + std::to_string(XCSP3_MAX_EXPRESSION_DEPTH) + " deep");
        skip();
        if (at_ >= text_.size()) fail("ends too early");
        const char c = text_[at_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
            Node n;
            n.value = integer();
            return n;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_')
            fail("has the unexpected character '" + std::string(1, c) + "'");
        const std::size_t start = at_;
        while (at_ < text_.size() && word_char(text_[at_]))
            ++at_;
        const std::string word = text_.substr(start, at_ - start);
        // next_is() skips blanks even when it finds no bracket, so the cursor already stands on a
        // possible '[' when the indices are read below.
        if (next_is('(')) return call(word, depth);
        // A variable, with its indices: x, q[3], m[1][2].
        std::string name = word;
        while (at_ < text_.size() && text_[at_] == '[') {
            const std::size_t close = text_.find(']', at_);
            if (close == std::string::npos) fail("has an unclosed '['");
            name += text_.substr(at_, close - at_ + 1);
            at_ = close + 1;
        }
        if (word == "true" || word == "false") {
            Node n;
            n.value = word == "true";
            return n;
        }
        const int v = variable_(name);
        Node n;
        n.op = Op::Var;
        // A Var node stores the position in the scope, not the variable number: in add(x,add(y,x))
        // the nodes hold 0, 1 and 0. The position is taken before push_back, which may invalidate
        // the iterator.
        const auto known = std::find(scope_.begin(), scope_.end(), v);
        n.value = known - scope_.begin();
        if (known == scope_.end()) scope_.push_back(v);
        return n;
    }

    Node call(const std::string& name, int depth) {
        const OpInfo* info = nullptr;
        for (const OpInfo& o : OPERATORS)
            if (name == o.name) info = &o;
        if (!info)
            fail("uses " + name +
                 ", which is not supported (add sub mul div mod abs neg dist min max eq ne lt le "
                 "gt ge and or not imp iff xor if in notin are)");
        Node n;
        n.op = info->op;
        expect('(');
        for (bool first = true; !next_is(')'); first = false) {
            if (!first) expect(',');
            // The second operand of in and notin is a set, not an expression. An empty node takes
            // its place in args so that the separator and operand counts work as for other
            // operators.
            if ((n.op == Op::In || n.op == Op::NotIn) && n.args.size() == 1) {
                set_operand(n, depth);
                n.args.push_back(Node());
            } else {
                n.args.push_back(expression(depth + 1));
            }
        }
        ++at_;
        // This test has to come before the placeholder is removed: in(x) has one operand and is
        // refused here, so pop_back() below takes away the placeholder and not x.
        if (n.args.size() < info->least || n.args.size() > info->most)
            fail(name + " has " + std::to_string(n.args.size()) + " operands");
        if ((n.op == Op::In || n.op == Op::NotIn)) {
            n.args.pop_back(); // the placeholder of the set
            if (n.value) n.args.insert(n.args.end(), members_.begin(), members_.end());
        }
        return n;
    }

    // set(...): constants are kept sorted in n.set; a set with a variable or an expression
    // among its members keeps them all as operands after the first (n.value 1 says so).
    void set_operand(Node& n, int depth) {
        skip();
        if (text_.compare(at_, 3, "set") != 0) fail("needs set(...) as the second operand of in");
        at_ += 3;
        expect('(');
        std::vector<Node> members;
        for (bool first = true; !next_is(')'); first = false) {
            if (!first) expect(',');
            skip();
            if (at_ >= text_.size()) fail("ends too early");
            members.push_back(expression(depth + 1));
            if (members.size() > XCSP3_LIMIT) fail("has too many values in a set");
        }
        ++at_;
        const bool constant = std::all_of(members.begin(), members.end(),
                                          [](const Node& m) { return m.op == Op::Const; });
        n.value = constant ? 0 : 1;
        // Filled after the members are parsed, because a nested in(...) among them uses the same
        // field. The calling call() reads it before another set can be accepted for its own node.
        members_.clear();
        if (!constant) {
            members_ = std::move(members);
            return;
        }
        for (const Node& m : members)
            n.set.push_back(m.value);
        // evaluate() uses a binary search on these values, so set(3,1,3) is stored as 1, 3.
        std::sort(n.set.begin(), n.set.end());
        n.set.erase(std::unique(n.set.begin(), n.set.end()), n.set.end());
    }
    std::vector<Node> members_; // the members of the last set(...) with variables

    const std::string& text_;
    const std::function<int(const std::string&)>& variable_;
    const std::string& what_;
    std::vector<int>& scope_;
    std::size_t at_ = 0;
};

// Returns false when undefined (a division by zero).
bool evaluate(const Node& n, const FdValue* values, FdValue& out) {
    switch (n.op) {
    case Op::Const:
        out = n.value;
        return true;
    case Op::Var:
        out = values[n.value];
        return true;
    default:
        break;
    }
    FdValue a = 0, b = 0;
    if (!evaluate(n.args[0], values, a)) return false;
    switch (n.op) {
    case Op::Abs:
        out = a < 0 ? -a : a;
        return true;
    case Op::Neg:
        out = -a;
        return true;
    case Op::Not:
        out = a == 0;
        return true;
    case Op::In:
    case Op::NotIn:
        if (n.value) {
            bool found = false;
            for (std::size_t i = 1; i < n.args.size(); ++i) {
                if (!evaluate(n.args[i], values, b)) return false;
                found = found || a == b;
            }
            out = found == (n.op == Op::In);
            return true;
        }
        out = std::binary_search(n.set.begin(), n.set.end(), a) == (n.op == Op::In);
        return true;
    case Op::If:
        // The branch not chosen is left unevaluated, so if(ne(y,0),div(x,y),0) has the value 0 at
        // y = 0 instead of being undefined.
        return evaluate(n.args[a != 0 ? 1 : 2], values, out);
    case Op::And:
    case Op::Or:
        // Every operand is evaluated: an undefined one leaves the whole undefined.
        out = a != 0;
        for (std::size_t i = 1; i < n.args.size(); ++i) {
            if (!evaluate(n.args[i], values, b)) return false;
            out = n.op == Op::And ? (out && b != 0) : (out || b != 0);
        }
        return true;
    case Op::Eq:
    case Op::Iff: {
        // All equal (eq) or all of the same truth (iff); every operand is evaluated.
        bool same = true;
        for (std::size_t i = 1; i < n.args.size(); ++i) {
            if (!evaluate(n.args[i], values, b)) return false;
            same = same && (n.op == Op::Eq ? a == b : (a != 0) == (b != 0));
        }
        out = same;
        return true;
    }
    default:
        break;
    }
    out = a;
    // Reduced to 0 or 1 first, since the loop flips it by comparing with a truth value: xor(1,1,1)
    // goes 1, 0, 1, true for an odd number of true operands.
    if (n.op == Op::Xor) out = a != 0;
    for (std::size_t i = 1; i < n.args.size(); ++i) {
        if (!evaluate(n.args[i], values, b)) return false;
        switch (n.op) {
        case Op::Add:
            out += b;
            break;
        case Op::Sub:
            out -= b;
            break;
        case Op::Mul:
            out *= b;
            break;
        case Op::Div:
            // The smallest 64-bit integer divided by -1 has no 64-bit result, so it counts as
            // undefined just like a zero divisor.
            if (b == 0 || (out == LLONG_MIN && b == -1)) return false;
            out /= b;
            break;
        case Op::Mod:
            if (b == 0 || (out == LLONG_MIN && b == -1)) return false;
            out %= b;
            break;
        case Op::Dist:
            out = out > b ? out - b : b - out;
            break;
        case Op::Min:
            out = std::min(out, b);
            break;
        case Op::Max:
            out = std::max(out, b);
            break;
        case Op::Ne:
            out = out != b;
            break;
        case Op::Lt:
            out = out < b;
            break;
        case Op::Le:
            out = out <= b;
            break;
        case Op::Gt:
            out = out > b;
            break;
        case Op::Ge:
            out = out >= b;
            break;
        case Op::Imp:
            out = out == 0 || b != 0;
            break;
        case Op::Xor:
            out = out != (b != 0);
            break;
        default:
            return false;
        }
    }
    return true;
}

struct Interval {
    long double lo, hi;
};

// Interval arithmetic from the leaves up, in long double so that the test itself does not wrap.
// Results may be wider than what the expression can reach, so a refusal is possible for an
// expression that would in fact fit, while an accepted one stays in range at each step.
Interval bounds(const Node& n, const std::vector<const std::vector<FdValue>*>& domains,
                const std::string& what) {
    const auto check = [&](Interval i) {
        if (std::fabs(i.lo) > SAFE || std::fabs(i.hi) > SAFE)
            throw Xcsp3Refusal(what + ": the expression may leave 64-bit integers on the way");
        return i;
    };
    switch (n.op) {
    case Op::Const:
        return check({static_cast<long double>(n.value), static_cast<long double>(n.value)});
    case Op::Var: {
        // The first and last value serve as the bounds, so a domain has to be sorted and not
        // empty.
        const std::vector<FdValue>& d = *domains[static_cast<std::size_t>(n.value)];
        return check({static_cast<long double>(d.front()), static_cast<long double>(d.back())});
    }
    default:
        break;
    }
    // Operands are bounded before the operator is looked at, so a product that is too large is
    // refused even inside a comparison, whose own result is just 0 or 1.
    std::vector<Interval> a;
    for (const Node& arg : n.args)
        a.push_back(bounds(arg, domains, what));
    const auto magnitude = [](Interval i) { return std::max(std::fabs(i.lo), std::fabs(i.hi)); };
    Interval r = a[0];
    switch (n.op) {
    case Op::Add:
        for (std::size_t i = 1; i < a.size(); ++i)
            r = check({r.lo + a[i].lo, r.hi + a[i].hi});
        return r;
    case Op::Sub:
        return check({a[0].lo - a[1].hi, a[0].hi - a[1].lo});
    case Op::Mul:
        for (std::size_t i = 1; i < a.size(); ++i) {
            // With negative ends either corner can be the extreme: [-2,3] times [4,5] gives -8,
            // -10, 12 and 15, hence [-10,15].
            const long double p[4] = {r.lo * a[i].lo, r.lo * a[i].hi, r.hi * a[i].lo,
                                      r.hi * a[i].hi};
            r = check({*std::min_element(p, p + 4), *std::max_element(p, p + 4)});
        }
        return r;
    case Op::Div:
    case Op::Mod:
        // Neither a truncated quotient nor a remainder is larger in magnitude than the dividend,
        // so the divisor's interval is not needed.
        return check({-magnitude(a[0]), magnitude(a[0])});
    case Op::Abs:
        return check({0, magnitude(a[0])});
    case Op::Neg:
        return check({-a[0].hi, -a[0].lo});
    case Op::Dist:
        return check({0, std::max(a[0].hi - a[1].lo, a[1].hi - a[0].lo)});
    case Op::Min:
    case Op::Max:
        for (const Interval& i : a)
            r = {std::min(r.lo, i.lo), std::max(r.hi, i.hi)};
        return r;
    case Op::If:
        return {std::min(a[1].lo, a[2].lo), std::max(a[1].hi, a[2].hi)};
    default:
        return {0, 1};
    }
}

// Adds factor * n to coefs and constant; false when n is not linear or a figure overflows.
bool linear_terms(const Node& n, FdValue factor, std::vector<FdValue>& coefs, FdValue& constant) {
    // Walks down with the factor that applies to the current subtree: for sub(mul(3,x),y) and
    // factor 1, x gets 3 and y gets -1. On false, coefs and constant may be partly updated and
    // must not be used.
    FdValue product = 0;
    switch (n.op) {
    case Op::Const:
        return !__builtin_mul_overflow(factor, n.value, &product) &&
               !__builtin_add_overflow(constant, product, &constant);
    case Op::Var:
        return !__builtin_add_overflow(coefs[static_cast<std::size_t>(n.value)], factor,
                                       &coefs[static_cast<std::size_t>(n.value)]);
    case Op::Add:
        for (const Node& a : n.args)
            if (!linear_terms(a, factor, coefs, constant)) return false;
        return true;
    case Op::Sub:
        return linear_terms(n.args[0], factor, coefs, constant) && factor != LLONG_MIN &&
               linear_terms(n.args[1], -factor, coefs, constant);
    case Op::Neg:
        return factor != LLONG_MIN && linear_terms(n.args[0], -factor, coefs, constant);
    case Op::Mul: {
        // Constants times at most one linear operand.
        const Node* term = nullptr;
        for (const Node& a : n.args) {
            // Literal factors are folded into factor, so mul(2,x,3) adds 6 to the coefficient of
            // x. A factor such as add(1,1) is not a literal and counts as the one allowed term.
            if (a.op == Op::Const) {
                if (__builtin_mul_overflow(factor, a.value, &factor)) return false;
            } else if (term) {
                return false;
            } else {
                term = &a;
            }
        }
        // A product of literals alone: mul(2,3) leaves factor 6, which is added to the constant as
        // 6 times 1.
        if (!term) return linear_terms(Node{Op::Const, 1, {}, {}}, factor, coefs, constant);
        return linear_terms(*term, factor, coefs, constant);
    }
    default:
        return false;
    }
}

} // namespace

Xcsp3Expression::Xcsp3Expression(const std::string& text,
                                 const std::function<int(const std::string&)>& variable,
                                 const std::string& what)
    : what_(what) {
    // The parser fills scope_ as it goes. The tree is immutable and shared, so copying an
    // expression into a predicate copies a pointer and not the nodes.
    root_ = std::make_shared<const Node>(Parser(text, variable, what, scope_).parse());
}

void Xcsp3Expression::check_range(const std::vector<const std::vector<FdValue>*>& domains) const {
    bounds(*root_, domains, what_);
}

bool Xcsp3Expression::holds(const FdValue* values) const {
    FdValue out = 0;
    // Undefined counts as not holding for the whole expression, so not(eq(div(x,y),1)) is false at
    // y = 0 as well.
    return evaluate(*root_, values, out) && out != 0;
}

bool Xcsp3Expression::value(const FdValue* values, FdValue& out) const {
    return evaluate(*root_, values, out);
}

bool Xcsp3Expression::linear(std::vector<FdValue>& coefs, FdRel& rel, FdValue& rhs) const {
    const Node& n = *root_;
    switch (n.op) {
    case Op::Eq:
        rel = FdRel::Eq;
        break;
    case Op::Ne:
        rel = FdRel::Ne;
        break;
    case Op::Lt:
        rel = FdRel::Lt;
        break;
    case Op::Le:
        rel = FdRel::Le;
        break;
    case Op::Gt:
        rel = FdRel::Gt;
        break;
    case Op::Ge:
        rel = FdRel::Ge;
        break;
    default:
        return false;
    }
    // eq accepts more than two operands; such a chain is not one linear comparison.
    if (n.args.size() != 2) return false;
    coefs.assign(scope_.size(), 0);
    FdValue constant = 0;
    // The right side is added with factor -1 and the constant is moved across: le(add(x,2),y)
    // becomes x - y <= -2. A constant that cannot be negated in 64 bits is reported as not linear.
    if (!linear_terms(n.args[0], 1, coefs, constant) ||
        !linear_terms(n.args[1], -1, coefs, constant) || constant == LLONG_MIN)
        return false;
    rhs = -constant;
    return true;
}
