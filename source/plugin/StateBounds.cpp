/*
 * Checks that a text is plain, bounded XML before a parser gets it, and answers with the reason it
 * is refused or with null. stateTextProblem tests size and zero bytes first, steps over a byte
 * order mark and an XML header, then lets Scan walk the one root element. Scan's readers share the
 * position `at` and move it only forward, so the pass takes time in line with the length. The
 * first reader to fail leaves its reason in `problem`, and each caller passes the false straight
 * up.
 */
#include "StateBounds.h"

#include <cstring>
#include <initializer_list>

namespace
{
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ASCII only: a byte of a multi-byte character ends the name, and the caller then refuses what
// follows it.
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One pass over the text with the position kept here; every reader returns
// false (with `problem` set) at the first thing outside the form.
struct Scan
{
    const char* text;
    std::size_t length;
    std::size_t at = 0;
    const char* problem = nullptr;

    bool more() const { return at < length; }
    // Past the end this gives '\0'. The text was searched for zero bytes beforehand, so that value
    // can only mean the end, and callers may compare without testing more() first.
    char peek (std::size_t ahead = 0) const { return at + ahead < length ? text[at + ahead] : '\0'; }
    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return at + n <= length && std::memcmp (text + at, s, n) == 0;
    }
    bool fail (const char* why)
    {
        problem = why;
        return false;
    }
    void skipSpace()
    {
        while (more() && isSpace (text[at]))
            ++at;
    }

    bool name()
    {
        const auto from = at;
        while (more() && isNameChar (text[at]))
            ++at;
        if (at == from)
            return fail ("a name is missing or holds a character names cannot hold");
        if (at - from > stateBounds::maxNameBytes)
            return fail ("a name is too long");
        return true;
    }

    // "&amp;", "&#233;", "&#x1F3B8;": only those the writer makes and the reader reads safely.
    bool entity()
    {
        ++at; // '&'
        for (const char* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (named))
            {
                at += std::strlen (named);
                return true;
            }
        if (peek() != '#')
            return fail ("an attribute holds an unknown entity");
        ++at;
        const bool hex = peek() == 'x' || peek() == 'X';
        at += hex ? 1 : 0;
        const int base = hex ? 16 : 10;
        // Leading zeros count as digits. The largest values that fit, 9999999 and 0xffffff, stay
        // far inside a 32-bit long, so `code` cannot overflow before its range is tested.
        const int maxDigits = hex ? 6 : 7;
        long code = 0;
        int digits = 0;
        for (; more() && peek() != ';'; ++at)
        {
            const int d = hex ? hexDigit (peek()) : (peek() >= '0' && peek() <= '9' ? peek() - '0' : -1);
            if (d < 0 || ++digits > maxDigits)
                return fail ("an attribute holds a damaged character reference");
            // "&#x41;" gives 4, then 4 * 16 + 1 = 65.
            code = code * base + d;
        }
        if (peek() != ';' || digits == 0)
            return fail ("an attribute holds a damaged character reference");
        ++at;
        // Zero would end the text, and a surrogate alone is no character: neither saves again.
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return fail ("an attribute holds a reference to no character");
        return true;
    }

    bool quoted()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return fail ("an attribute's value is not in quotes");
        // No step in the loop's header: entity() moves past its own ';', and a further step would
        // skip the character after it, perhaps the closing quote.
        for (++at; more(); )
        {
            const char c = text[at];
            if (c == quote)
            {
                ++at;
                return true;
            }
            if (c == '<')
                return fail ("an attribute holds a '<'");
            if (c == '&')
            {
                if (! entity())
                    return false;
            }
            else
                ++at;
        }
        return fail ("an attribute's value never ends");
    }

    // From just after an element's name to just after its opening tag; `closed` when it ends in "/>".
    bool attributes (bool& closed)
    {
        for (int count = 0;; ++count)
        {
            // Noted before the space is skipped: a name needs space before it, while "/>" and ">"
            // do not. So <a b="1"/> passes and <a b="1"c="2"/> is refused.
            const bool spaced = more() && isSpace (peek());
            skipSpace();
            if (startsWith ("/>"))
            {
                at += 2;
                closed = true;
                return true;
            }
            if (peek() == '>')
            {
                ++at;
                closed = false;
                return true;
            }
            if (! spaced)
                return fail ("an element holds a character out of place");
            // `count` is the number already read, so exactly maxAttributes pass and the next one
            // fails.
            if (count >= stateBounds::maxAttributes)
                return fail ("an element holds too many attributes");
            if (! name())
                return false;
            skipSpace();
            if (peek() != '=')
                return fail ("an attribute has no value");
            ++at;
            skipSpace();
            if (! quoted())
                return false;
        }
    }

    // The root and everything in it, without recursion: `depth` counts the open elements.
    bool tree()
    {
        // For <a><b/></a> the depth goes 1, 2, 1, 0, and the loop ends at the root's closing tag.
        int depth = 0;
        do
        {
            skipSpace();
            if (peek() != '<')
                return fail (more() ? "text stands between elements" : "an element never ends");
            ++at;
            if (peek() == '/')
            {
                // Possible only on the first pass, as the loop ends once the depth is back at 0.
                if (depth == 0)
                    return fail ("it starts with a closing tag");
                ++at;
                if (! name())
                    return false;
                skipSpace();
                if (peek() != '>')
                    return fail ("a closing tag holds a character out of place");
                ++at;
                --depth;
                continue;
            }
            // Without a DOCTYPE no entities can be defined, so the five named ones in entity() are
            // enough. A "<?" inside the tree fails in name(), as '?' is no name character.
            if (peek() == '!')
                return fail ("it holds a declaration, a comment or CDATA");
            if (! name())
                return false;
            // Counted before the attributes are read, so an element ending in "/>" needs a free
            // level too.
            if (++depth > stateBounds::maxDepth)
                return fail ("its elements are nested too deeply");
            bool closed = false;
            if (! attributes (closed))
                return false;
            if (closed)
                --depth;
        } while (depth > 0);
        return true;
    }
};
} // namespace

// Null means the text passed; otherwise the result is a string literal, which the caller need not
// free. A length of 0 is refused by tree(), which finds no '<'.
const char* stateTextProblem (const char* text, std::size_t length)
{
    if (text == nullptr)
        return "it is empty";
    if (length > stateBounds::maxBytes)
        return "it is larger than any saved song";
    if (std::memchr (text, 0, length) != nullptr)
        return "it holds a zero byte";
    Scan scan { text, length };
    if (scan.startsWith ("\xef\xbb\xbf"))
        scan.at = 3; // a byte order mark, as an editor may leave
    scan.skipSpace();
    if (scan.startsWith ("<?xml"))
    {
        const char* end = nullptr;
        // Stops one short of the end so that text[i + 1] stays inside. In "<?xml?><a/>" the match
        // is at 5 and the scan goes on at 7.
        for (std::size_t i = scan.at; i + 1 < length && end == nullptr; ++i)
            if (text[i] == '?' && text[i + 1] == '>')
                end = text + i;
        if (end == nullptr)
            return "its header never ends";
        scan.at = (std::size_t) (end - text) + 2;
    }
    if (! scan.tree())
        return scan.problem;
    // White space, such as a final line break, may follow the root.
    scan.skipSpace();
    if (scan.more())
        return "something follows its root element";
    return nullptr;
}
