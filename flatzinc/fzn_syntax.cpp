// SPDX-License-Identifier: MIT
#include "flatzinc/fzn_syntax.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <istream>
#include <stdexcept>

namespace {

// Turns FlatZinc text into an FznFile of declarations, constraints and a solve item, without
// checking that the names used exist. parse_fzn gathers the stream into one string under a size
// cap, then a Parser pulls tokens from its Lexer one by one and picks the next grammar rule from
// the current token alone. A rule starts with its first token current and ends with the token
// after its last one current. Lexer and Parser both report trouble by throwing SyntaxError, which
// parse_fzn turns into an error text and false. Finished items go straight to the output, so a
// failed parse can leave some there.
struct Token {
    enum class Kind { End, Ident, Int, Float, String, Punct };
    Kind kind = Kind::End;
    std::string text; // Ident, String, Punct ("..", "::", or one character)
    long long number = 0;
    double real = 0;
    int line = 1;
};

// Carries the line apart from the reason, because neither Lexer nor Parser knows the source name;
// parse_fzn joins the three as "source:line: reason".
struct SyntaxError : std::runtime_error {
    int line;
    SyntaxError(int at, const std::string& what) : std::runtime_error(what), line(at) {}
};

// Cuts the text into tokens on demand. It holds a reference to the text, which must therefore
// outlive it.
class Lexer {
  public:
    explicit Lexer(const std::string& text) : text_(text) {}

    Token next() {
        skip_space();
        Token t;
        // Taken after skip_space, so the token gets the line it starts on, not the line where the
        // previous one ended.
        t.line = line_;
        // The default kind is End, and pos_ no longer moves, so further calls keep returning End.
        if (pos_ >= text_.size()) return t;
        const char c = text_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            t.kind = Token::Kind::Ident;
            t.text = text_.substr(start, pos_ - start);
            return t;
        }
        // A minus sign belongs to the number only when a digit follows directly; otherwise it
        // reaches the punctuation check below and is refused.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && pos_ + 1 < text_.size() &&
             std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))))
            return number(t);
        if (c == '"') {
            std::size_t start = ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') {
                // A backslash takes the next character with it, so \" does not close the string.
                // The text is stored as written, with its backslashes.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
                ++pos_;
            }
            if (pos_ >= text_.size() || text_[pos_] != '"')
                throw SyntaxError(line_, "a string is not closed on its line");
            t.kind = Token::Kind::String;
            t.text = text_.substr(start, pos_ - start);
            ++pos_;
            return t;
        }
        t.kind = Token::Kind::Punct;
        // Pairs are tried before single characters, so "::" is one token and not two colons. A
        // lone "." is not in the list below and is refused.
        if ((c == '.' || c == ':') && pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
            t.text = std::string(2, c);
            pos_ += 2;
            return t;
        }
        static const std::string single = ";:,()[]{}=";
        if (single.find(c) == std::string::npos) {
            // Goes through unsigned char because isprint is undefined for negative values, which
            // bytes above 127 can be where char is signed.
            const unsigned code = static_cast<unsigned char>(c);
            throw SyntaxError(line_, std::isprint(static_cast<int>(code))
                                         ? std::string("unexpected character '") + c + "'"
                                         : "unexpected byte " + std::to_string(code));
        }
        t.text = std::string(1, c);
        ++pos_;
        return t;
    }

  private:
    void skip_space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == '%') {
                // Stops at the newline without consuming it, so that the branch above counts the
                // line.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // Scans the longest numeric spelling first and converts it afterwards, filling number for an
    // Int or real for a Float. pos_ must be at a digit, or at a minus sign with a digit after it.
    Token number(Token& t) {
        std::size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        int base = 10;
        if (text_[pos_] == '0' && pos_ + 1 < text_.size() &&
            (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'o')) {
            base = text_[pos_ + 1] == 'x' ? 16 : 8;
            pos_ += 2;
            // Octal digits are scanned with the hex test too; "0o19" is taken whole and then
            // refused below, since strtoll in base 8 stops at the 9.
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        } else {
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        }
        bool real = false;
        // "1..3" is a range, "1.5" a float
        if (base == 10 && pos_ + 1 < text_.size() && text_[pos_] == '.' &&
            std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
            real = true;
            ++pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        }
        // An exponent alone makes a float, so "1e5" is a Float even without a decimal point.
        if (base == 10 && pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            real = true;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        }
        const std::string digits = text_.substr(start, pos_ - start);
        // strtoll sets errno on overflow but never clears it, so a stale ERANGE would refuse a
        // good number.
        errno = 0;
        if (real) {
            t.kind = Token::Kind::Float;
            t.real = std::strtod(digits.c_str(), nullptr);
        } else {
            t.kind = Token::Kind::Int;
            std::string body = digits;
            bool negative = false;
            if (body[0] == '-') {
                negative = true;
                body.erase(0, 1);
            }
            // The sign is already gone, so the first two characters are the prefix: "-0x10"
            // becomes "10", read in base 16 as 16 and negated to -16.
            if (base != 10) body.erase(0, 2);
            char* end = nullptr;
            const long long magnitude = std::strtoll(body.c_str(), &end, base);
            // Refuses a value out of range, a bare prefix such as "0x" that leaves no digits, and
            // digits the base does not have.
            if (errno == ERANGE || body.empty() || *end)
                throw SyntaxError(line_, "the number " + digits + " is not a 64-bit integer");
            t.number = negative ? -magnitude : magnitude;
        }
        return t;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Recursive descent with one token of lookahead: tok_ is the token not yet consumed. The
// constructor already reads the first one, so it can throw SyntaxError itself.
class Parser {
  public:
    Parser(const std::string& text, FznFile& out) : lex_(text), out_(out) { advance(); }

    // Accepts items in whatever order they come. Anything that opens with no known keyword is
    // tried as a declaration, so a stray word is reported as "expected a type".
    void file() {
        while (tok_.kind != Token::Kind::End) {
            if (is_ident("predicate"))
                skip_predicate();
            else if (is_ident("constraint"))
                constraint();
            else if (is_ident("solve"))
                solve();
            else
                declaration();
        }
        if (!out_.has_solve) throw SyntaxError(tok_.line, "the model has no solve item");
    }

  private:
    void advance() { tok_ = lex_.next(); }
    bool is_ident(const char* word) const {
        return tok_.kind == Token::Kind::Ident && tok_.text == word;
    }
    bool is_punct(const char* p) const { return tok_.kind == Token::Kind::Punct && tok_.text == p; }
    std::string describe() const {
        switch (tok_.kind) {
        case Token::Kind::End:
            return "the end of the file";
        case Token::Kind::Int:
            return std::to_string(tok_.number);
        case Token::Kind::Float:
            return "a float";
        case Token::Kind::String:
            return "a string";
        default:
            return "'" + tok_.text + "'";
        }
    }
    // Being noreturn, it lets expression end in a call to it without returning a value.
    [[noreturn]] void unexpected(const std::string& wanted) const {
        throw SyntaxError(tok_.line, "expected " + wanted + ", found " + describe());
    }
    void expect(const char* p) {
        if (!is_punct(p)) unexpected(std::string("'") + p + "'");
        advance();
    }
    void expect_word(const char* word) {
        if (!is_ident(word)) unexpected(std::string("'") + word + "'");
        advance();
    }
    std::string ident() {
        if (tok_.kind != Token::Kind::Ident) unexpected("a name");
        std::string name = tok_.text;
        advance();
        return name;
    }
    long long integer() {
        if (tok_.kind != Token::Kind::Int) unexpected("an integer");
        const long long v = tok_.number;
        advance();
        return v;
    }

    void skip_predicate() {
        // Remembered because a missing ";" is noticed only at the end of the file, far from the
        // declaration to blame.
        const int line = tok_.line;
        while (!is_punct(";")) {
            if (tok_.kind == Token::Kind::End)
                throw SyntaxError(line, "a predicate declaration has no ';'");
            advance();
        }
        advance();
    }

    // "bool", "int", "float", "set of int", "lo..hi", "{..}", "var ...", "array [1..n] of ..."
    FznType type() {
        FznType t;
        if (is_ident("array")) {
            advance();
            expect("[");
            const int line = tok_.line;
            if (is_ident("int")) {
                advance(); // predicate parameters only
            } else {
                const long long lo = integer();
                expect("..");
                const long long hi = integer();
                // 1..0 passes and declares an empty array; 0..3 and 1..-1 are refused.
                if (lo != 1 || hi < 0)
                    throw SyntaxError(line, "an array's index set must be 1..n, not " +
                                                std::to_string(lo) + ".." + std::to_string(hi));
                t.size = hi;
            }
            expect("]");
            expect_word("of");
            t.array = true;
        }
        if (is_ident("var")) {
            t.var = true;
            advance();
        }
        if (is_ident("bool")) {
            t.base = FznType::Base::Bool;
            advance();
        } else if (is_ident("int")) {
            // Sets no base: a plain int keeps the one a new FznType starts with.
            advance();
        } else if (is_ident("float")) {
            t.base = FznType::Base::Float;
            advance();
        } else if (is_ident("set")) {
            advance();
            expect_word("of");
            t.base = FznType::Base::SetOfInt;
            if (is_ident("int")) {
                advance();
            } else {
                t.has_domain = true;
                t.domain = expression(0);
            }
        } else if (tok_.kind == Token::Kind::Int || tok_.kind == Token::Kind::Float ||
                   is_punct("{")) {
            t.has_domain = true;
            t.domain = expression(0);
            if (t.domain.kind == FznExpr::Kind::Array || t.domain.kind == FznExpr::Kind::Float)
                t.base = FznType::Base::Float;
            else if (t.domain.kind != FznExpr::Kind::Set)
                throw SyntaxError(t.domain.line, "a domain must be a range or a set");
        } else {
            unexpected("a type");
        }
        return t;
    }

    void declaration() {
        FznDecl d;
        d.line = tok_.line;
        d.type = type();
        expect(":");
        d.name = ident();
        // Annotations stand between the name and the "=", so they must be read before the value.
        d.annotations = annotations();
        if (is_punct("=")) {
            advance();
            d.assigned = true;
            d.value = expression(0);
        }
        expect(";");
        out_.decls.push_back(std::move(d));
    }

    void constraint() {
        FznConstraint c;
        c.line = tok_.line;
        advance();
        c.name = ident();
        expect("(");
        // An empty argument list is allowed, but a trailing comma is not: after a comma,
        // expression must find an argument.
        if (!is_punct(")")) {
            for (;;) {
                c.args.push_back(expression(0));
                if (!is_punct(",")) break;
                advance();
            }
        }
        expect(")");
        c.annotations = annotations();
        expect(";");
        out_.constraints.push_back(std::move(c));
    }

    void solve() {
        // has_solve does two jobs: it stops a second solve item here, and file() checks it at the
        // end to refuse a model with none.
        if (out_.has_solve) throw SyntaxError(tok_.line, "a second solve item");
        out_.has_solve = true;
        out_.solve.line = tok_.line;
        advance();
        // The solve item's annotations are parsed to get past them, and their content is dropped.
        annotations();
        if (is_ident("satisfy")) {
            advance();
        } else if (is_ident("minimize") || is_ident("maximize")) {
            // The goal is read off the current token, so this has to come before advance().
            out_.solve.goal =
                is_ident("minimize") ? FznSolve::Goal::Minimize : FznSolve::Goal::Maximize;
            advance();
            out_.solve.objective = expression(0);
        } else {
            unexpected("satisfy, minimize or maximize");
        }
        expect(";");
    }

    std::vector<FznExpr> annotations() {
        std::vector<FznExpr> list;
        while (is_punct("::")) {
            advance();
            list.push_back(expression(0));
        }
        return list;
    }

    // One expression; depth counts the brackets and calls it is inside.
    FznExpr expression(int depth) {
        // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
        // stack. In "[f([1])]" the 1 is read at depth 3.
        if (depth > FZN_MAX_NESTING)
            throw SyntaxError(tok_.line, "expressions nested deeper than " +
                                             std::to_string(FZN_MAX_NESTING) + " levels");
        FznExpr e;
        e.line = tok_.line;
        switch (tok_.kind) {
        case Token::Kind::Int: {
            e.number = integer();
            if (is_punct("..")) {
                advance();
                e.kind = FznExpr::Kind::Set;
                // A range is stored as one pair of bounds: 3..7 gives (3, 7). The order of the
                // bounds is not checked here.
                e.set.emplace_back(e.number, integer());
            }
            return e;
        }
        case Token::Kind::Float:
            e.kind = FznExpr::Kind::Float;
            e.real = tok_.real;
            advance();
            if (is_punct("..")) { // a float range: kept as an array of two, for a refusal
                advance();
                if (tok_.kind != Token::Kind::Float && tok_.kind != Token::Kind::Int)
                    unexpected("a number");
                advance();
            }
            return e;
        case Token::Kind::String:
            e.kind = FznExpr::Kind::String;
            e.name = tok_.text;
            advance();
            return e;
        case Token::Kind::Ident:
            // The lexer has no token for booleans, so these two words must be caught before they
            // are taken for names.
            if (tok_.text == "true" || tok_.text == "false") {
                e.kind = FznExpr::Kind::Bool;
                e.number = tok_.text == "true";
                advance();
                return e;
            }
            e.name = ident();
            e.kind = FznExpr::Kind::Name;
            // The token after the name decides the kind: x is a Name, x[3] an Access with number
            // 3, f(x) a Call. The index must be a literal integer, so x[i] is refused.
            if (is_punct("[")) {
                advance();
                e.kind = FznExpr::Kind::Access;
                e.number = integer();
                expect("]");
            } else if (is_punct("(")) {
                advance();
                e.kind = FznExpr::Kind::Call;
                if (!is_punct(")")) {
                    for (;;) {
                        e.items.push_back(expression(depth + 1));
                        if (!is_punct(",")) break;
                        advance();
                    }
                }
                expect(")");
            }
            return e;
        case Token::Kind::Punct:
            if (is_punct("[")) {
                advance();
                e.kind = FznExpr::Kind::Array;
                if (!is_punct("]")) {
                    for (;;) {
                        e.items.push_back(expression(depth + 1));
                        if (!is_punct(",")) break;
                        advance();
                    }
                }
                expect("]");
                return e;
            }
            if (is_punct("{")) {
                advance();
                e.kind = FznExpr::Kind::Set;
                if (!is_punct("}")) {
                    for (;;) {
                        const long long v = integer();
                        // Members become one-value ranges, the same form as lo..hi: {1, 4} gives
                        // (1, 1) and (4, 4). Order and duplicates stay as written, and {} leaves
                        // the set empty.
                        e.set.emplace_back(v, v);
                        if (!is_punct(",")) break;
                        advance();
                    }
                }
                expect("}");
                return e;
            }
            // Other punctuation starts no expression and leaves the switch for the error below.
            break;
        case Token::Kind::End:
            break;
        }
        unexpected("an expression");
    }

    Lexer lex_;
    FznFile& out_;
    Token tok_;
};

} // namespace

// whole tells whether bytes is the full size or just the amount seen when reading stopped, which
// is worded "more than". The shift by 20 turns bytes into MiB.
std::string fzn_too_large(unsigned long long bytes, bool whole) {
    return (whole ? "" : "more than ") + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(FZN_MAX_TEXT_BYTES >> 20) + " MiB a FlatZinc file may have";
}

bool parse_fzn(std::istream& in, const std::string& source, FznFile& out, std::string& error) {
    std::string text;
    char chunk[1 << 16];
    // The last read usually comes up short and fails, yet still delivers bytes; testing gcount
    // keeps that tail.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const std::size_t n = static_cast<std::size_t>(in.gcount());
        // Tested before appending, so text never passes the limit. The stream's full size is
        // unknown here, hence false.
        if (text.size() + n > FZN_MAX_TEXT_BYTES) {
            error = source + ": " + fzn_too_large(text.size() + n, false);
            return false;
        }
        // grown by hand, so that the string never holds much more than the limit
        if (text.size() + n > text.capacity())
            text.reserve(std::min(FZN_MAX_TEXT_BYTES, 2 * text.capacity() + n));
        text.append(chunk, n);
    }
    // Reaching the end also stops the loop, so only bad() tells a read error from a normal finish.
    if (in.bad()) {
        error = source + ": could not be read";
        return false;
    }
    // Clears earlier results, since a has_solve left set would make the first solve item count as
    // a second. Failures before this point leave out untouched.
    out = FznFile();
    try {
        Parser(text, out).file();
    } catch (const SyntaxError& e) {
        error = source + ":" + std::to_string(e.line) + ": " + e.what();
        return false;
    }
    return true;
}
