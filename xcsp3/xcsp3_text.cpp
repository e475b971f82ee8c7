/*
 * Turns the text inside XCSP3 elements into integers, tuples and condition parts, and fills in
 * group templates. Integer lists are cut into words, and each word goes through one strict number
 * parser, which tuple cells share. Refusals are thrown as Xcsp3Refusal, mostly prefixed with the
 * caller's description of the place. For a group, the highest parameter of the whole template has
 * to be found first, because substitution needs it to know where the remaining arguments start. No
 * state is kept between calls.
 */
#include "xcsp3/xcsp3_text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Accepts a token only if std::stoll consumes all of it: "12a" stops after 2 of 3 characters and
// is refused. Text that is not a number and numbers too big for a long long both throw inside,
// leave used at 0 and get the same message.
long long parse_integer(const std::string& token, const std::string& what) {
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(token, &used);
    } catch (...) {
        used = 0;
    }
    if (token.empty() || used != token.size())
        throw Xcsp3Refusal(what + ": \"" + token + "\" is not an integer");
    // Letting this value through would turn a written number into a wildcard in a tuple.
    if (v == STAR) // the one value that stands for "*"
        throw Xcsp3Refusal(what + ": \"" + token + "\" is out of range");
    return v;
}

// The cast matters because std::isspace is undefined for negative char values, which bytes of
// non-ASCII text can be.
std::string without_spaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

} // namespace

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Duplicates are kept and nothing is sorted; empty text gives an empty list.
std::vector<long long> parse_integers(const std::string& text, const std::string& what) {
    std::vector<long long> values;
    for (const std::string& word : split_words(text)) {
        const std::size_t dots = word.find("..");
        const std::size_t times = word.find('x');
        // The x must follow at least one character, so "x3" falls through to parse_integer and is
        // refused.
        if (times != std::string::npos && times > 0 && dots == std::string::npos) {
            // "0x3": the value 0 three times
            const long long value = parse_integer(word.substr(0, times), what);
            const long long count = parse_integer(word.substr(times + 1), what);
            // Both limits are tested before the insert, so a huge count is refused without
            // allocating for it. A count of 0 adds nothing.
            if (count < 0 || static_cast<unsigned long long>(count) > XCSP3_LIMIT)
                throw Xcsp3Refusal(what + ": \"" + word + "\" repeats a value too often");
            if (values.size() + static_cast<std::size_t>(count) > XCSP3_LIMIT)
                throw Xcsp3Refusal(what + ": too many values");
            values.insert(values.end(), static_cast<std::size_t>(count), value);
        } else if (dots == std::string::npos) {
            values.push_back(parse_integer(word, what));
        } else {
            const long long lo = parse_integer(word.substr(0, dots), what);
            const long long hi = parse_integer(word.substr(dots + 2), what);
            // The width in unsigned arithmetic, which cannot overflow: hi - lo may not fit a
            // long long (-1..9223372036854775807), and a loop up to hi could never end there.
            const unsigned long long width =
                hi >= lo ? static_cast<unsigned long long>(hi) - static_cast<unsigned long long>(lo)
                         : 0;
            // width is one less than the number of values: 0..999999 has width 999999 and passes,
            // 0..1000000 is refused. A reversed range such as 5..3 adds no values.
            if (hi >= lo && width >= XCSP3_LIMIT)
                throw Xcsp3Refusal(what + ": the range " + word + " is too large");
            // Counting offsets rather than values lets the loop end even when hi is the largest
            // long long. For -2..1 the width is 3, and k = 0..3 gives -2, -1, 0, 1.
            for (unsigned long long k = 0; hi >= lo && k <= width; ++k)
                values.push_back(static_cast<long long>(static_cast<unsigned long long>(lo) + k));
        }
        if (values.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many values");
    }
    return values;
}

std::vector<std::vector<long long>> parse_tuples(const std::string& text, std::size_t arity,
                                                 const std::string& what) {
    std::vector<std::vector<long long>> tuples;
    const std::string compact = without_spaces(text);
    if (arity == 1 && compact.find('(') == std::string::npos) {
        if (compact == "*") return {{STAR}};
        // Takes the original text, not compact: with its spaces removed, "1 3" would read as 13.
        for (long long v : parse_integers(text, what))
            tuples.push_back({v});
        return tuples;
    }
    std::size_t at = 0;
    while (at < compact.size()) {
        const std::size_t close = compact.find(')', at);
        if (compact[at] != '(' || close == std::string::npos)
            throw Xcsp3Refusal(what + ": tuples must be written as (a,b,...)");
        std::vector<long long> tuple;
        std::istringstream cells(compact.substr(at + 1, close - at - 1));
        // parse_integer refuses the number equal to STAR, so a STAR in a tuple can only come from
        // "*".
        for (std::string cell; std::getline(cells, cell, ',');)
            tuple.push_back(cell == "*" ? STAR : parse_integer(cell, what));
        if (tuple.size() != arity)
            throw Xcsp3Refusal(what + ": a tuple of " + std::to_string(tuple.size()) +
                               " values for " + std::to_string(arity) + " variables");
        tuples.push_back(std::move(tuple));
        if (tuples.size() > XCSP3_LIMIT) throw Xcsp3Refusal(what + ": too many tuples");
        at = close + 1;
    }
    return tuples;
}

void split_condition(const std::string& text, std::string& op, std::string& operand,
                     const std::string& what) {
    const std::string c = without_spaces(text);
    const std::size_t comma = c.find(',');
    // Five characters is the shortest possible form, "(", one character, ",", one character, ")".
    if (c.size() < 5 || c.front() != '(' || c.back() != ')' || comma == std::string::npos)
        throw Xcsp3Refusal(what + ": the condition \"" + text + "\" is not (operator,value)");
    op = c.substr(1, comma - 1);
    // Splits at the first comma, so later commas stay in the operand. For "(le,3)" the comma is at
    // 3 and the size is 6, giving 1 character from position 4: "3".
    operand = c.substr(comma + 1, c.size() - comma - 2);
    if (operand.empty())
        throw Xcsp3Refusal(what + ": the condition \"" + text + "\" is not (operator,value)");
}

// "%0 %2" gives 3, although %1 is absent. "%..." does not count, since no digit follows its
// percent sign.
std::size_t arguments_used(const std::string& text) {
    std::size_t used = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%' || !std::isdigit(static_cast<unsigned char>(text[i + 1]))) continue;
        std::size_t end = i + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // At most nine digits are converted, which keeps std::stoul from overflowing.
        const std::size_t n = std::stoul(text.substr(i + 1, std::min<std::size_t>(end - i - 1, 9)));
        used = std::max(used, n + 1);
        i = end - 1;
    }
    return used;
}

// Works in one pass over the template, so a percent sign inside an argument is copied and not
// expanded again. With "%0 %...", rest 1 and arguments a, b, c, the result is "a b c ".
std::string substitute(const std::string& text, const std::vector<std::string>& args,
                       std::size_t rest) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 4, "%...") == 0) {
            // The space after each argument keeps neighbours apart as words. If rest reaches the
            // number of arguments, nothing is added.
            for (std::size_t a = rest; a < args.size(); ++a)
                out += args[a] + ' ';
            i += 3;
            continue;
        }
        if (text[i] != '%' || i + 1 >= text.size() ||
            !std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += text[i];
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        const std::size_t n = std::stoul(text.substr(i + 1, std::min<std::size_t>(end - i - 1, 9)));
        if (n >= args.size())
            throw Xcsp3Refusal("group: %" + std::to_string(n) + " has no argument in <args>");
        out += args[n];
        // Stops on the last digit, since the loop's ++i then moves past the parameter.
        i = end - 1;
    }
    return out;
}
