// The client's printf dialect, one formatter over both character widths.
//
// Conversions: d i u o x X c C s S p f F e E g G a A %%; flags - + blank # 0;
// widths and precisions, also given as *; size prefixes hh h l ll L q j z t w
// I I32 I64. In an 8-bit format s and c take 8-bit text, S and C 16-bit text;
// in a 16-bit format the reverse; h names 8-bit and l or w 16-bit text
// whatever the letter. Floating-point digits come from the C library's
// snprintf of a double; everything else is done here. %n is not supported:
// it and any unknown conversion are copied to the output as written.

#include "Base/rtl/Str.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// Widths and precisions beyond this are taken as this.
constexpr uint32_t kMaxField = 0x7FFFFFFF;
// Floating-point precisions beyond this are taken as this (the digits come
// from snprintf, which would otherwise be asked for absurd buffers).
constexpr int kMaxFloatPrecision = 512;

// Output into a bounded buffer that keeps counting past its end.
template <class C>
struct IOut {
    // May be null when room is 0, as in the measuring pass of pBufFormat, because Put and Fill
    // store only while len < room. len runs on past room and ends as the length of the whole text.
    C* buf;
    uint64_t room;  // characters that may be stored (n - 1)
    uint64_t len = 0;

    void Put(C c) {
        if (len < room) buf[len] = c;
        ++len;
    }
    void Fill(C c, uint64_t k) {
        // The part beyond the buffer is added to len in one step, so a width of 0x7FFFFFFF costs
        // no more loop turns than there is room.
        for (; k && len < room; --k) buf[len++] = c;
        len += k;
    }
};

// The integer readers have no case of their own for kBigL, kW and kI32, which take a plain int
// there. kBigL matters to the floating-point conversions and kW to the text ones.
enum class ISize { kNone, kHH, kH, kL, kLL, kBigL, kJ, kZ, kT, kW, kI32 };

struct ISpec {
    bool left = false, plus = false, blank = false, alt = false, zero = false;
    uint32_t width = 0;
    int64_t precision = -1;  // -1: none
    ISize size = ISize::kNone;
};

// A character of the other width, as it is shown in this width.
template <class To, class From>
To pConvertChar(From c) {
    if constexpr (sizeof(To) == sizeof(From)) {
        return c;
    } else if constexpr (sizeof(To) == 1) {
        // Units of 0x100 and above have no 8-bit form here.
        return c < 0x100 ? static_cast<char>(c) : '?';
    } else {
        // The step through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        return static_cast<unsigned char>(c);
    }
}

template <class C, class S>
void pPutText(IOut<C>& out, const ISpec& spec, const S* text) {
    static const S kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (!text) text = kNull;
    uint64_t len = 0;
    // The limit is tested before text[len] is read, so text given with a precision needs no
    // terminator within that many characters. A null string is cut in the same way: %.3s shows
    // "(nu".
    const uint64_t limit = spec.precision < 0 ? UINT64_MAX : static_cast<uint64_t>(spec.precision);
    while (len < limit && text[len]) ++len;
    uint64_t pad = spec.width > len ? spec.width - len : 0;
    if (!spec.left) out.Fill(C(' '), pad);
    for (uint64_t i = 0; i < len; ++i) out.Put(pConvertChar<C>(text[i]));
    if (spec.left) out.Fill(C(' '), pad);
}

template <class C>
void pPutInt(IOut<C>& out, const ISpec& spec, uint64_t magnitude, bool negative, bool isSigned,
             unsigned base, bool upper, bool isPointer) {
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits are stored lowest first and written from the back. The longest case is a 64-bit value
    // in octal, 22 digits.
    char digits[24];
    int count = 0;
    // A value of 0 with an explicit precision of 0 produces no digits, as in C; otherwise the do
    // loop gives 0 its single digit.
    if (magnitude || spec.precision != 0) {
        do {
            digits[count++] = digitSet[magnitude % base];
            magnitude /= base;
        } while (magnitude);
    }
    uint64_t zeros = spec.precision > count ? static_cast<uint64_t>(spec.precision) - count : 0;
    // The alternate octal form wants one leading zero, added only if none is there already: %#o of
    // 8 gives "010", of 0 just "0", and %#.0o of 0 still gives "0" although it has no digits.
    if (spec.alt && base == 8 && zeros == 0 && (count == 0 || digits[count - 1] != '0')) zeros = 1;

    char prefix[2];
    int prefixLen = 0;
    if (isSigned) {
        if (negative)
            prefix[prefixLen++] = '-';
        else if (spec.plus)
            prefix[prefixLen++] = '+';
        else if (spec.blank)
            prefix[prefixLen++] = ' ';
    }
    // Zero gets no 0x, and neither does a pointer.
    if (spec.alt && base == 16 && !isPointer && count && !(count == 1 && digits[0] == '0')) {
        prefix[prefixLen++] = '0';
        prefix[prefixLen++] = upper ? 'X' : 'x';
    }

    uint64_t used = prefixLen + zeros + count;
    uint64_t pad = spec.width > used ? spec.width - used : 0;
    // Padding moves into zeros so that it falls between sign and digits: %05d of -42 has 3
    // characters and a pad of 2, giving "-0042". An explicit precision or left alignment turns the
    // 0 flag off, so %05.3d of 7 gives "  007".
    if (!spec.left && spec.zero && spec.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!spec.left) out.Fill(C(' '), pad);
    for (int i = 0; i < prefixLen; ++i) out.Put(C(prefix[i]));
    out.Fill(C('0'), zeros);
    while (count) out.Put(C(digits[--count]));
    if (spec.left) out.Fill(C(' '), pad);
}

template <class C>
void pPutFloat(IOut<C>& out, const ISpec& spec, char conv, double value) {
    // snprintf writes the sign and digits without a width; the width is ours.
    char format[16];
    int f = 0;
    format[f++] = '%';
    if (spec.plus) format[f++] = '+';
    if (spec.blank) format[f++] = ' ';
    if (spec.alt) format[f++] = '#';
    format[f++] = '.';
    format[f++] = '*';
    format[f++] = conv;
    format[f] = 0;
    // snprintf treats a negative precision passed through * as none given, so -1 selects its
    // default and one format string serves both cases.
    int precision = spec.precision < 0
                        ? -1
                        : static_cast<int>(spec.precision > kMaxFloatPrecision ? kMaxFloatPrecision
                                                                               : spec.precision);

    char local[128];
    std::string large;
    const char* text = local;
    int len = std::snprintf(local, sizeof local, format, precision, value);
    if (len < 0) len = 0;
    // len is the full length even when the text was cut, so the second call can size its buffer
    // exactly. %f of 1e300 has 301 digits before the point and takes this path.
    if (static_cast<size_t>(len) >= sizeof local) {
        large.resize(static_cast<size_t>(len) + 1);
        std::snprintf(large.data(), large.size(), format, precision, value);
        text = large.data();
    }

    // Zero padding goes after the sign (and the 0x of %a), for finite values.
    int lead = (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
    if ((conv == 'a' || conv == 'A') && text[lead] == '0' && (text[lead + 1] | 0x20) == 'x') {
        lead += 2;
    }
    // Infinity and NaN begin with a letter after the sign. They are padded with blanks even under
    // the 0 flag.
    bool finite = text[lead] >= '0' && text[lead] <= '9';
    uint64_t pad = spec.width > static_cast<uint32_t>(len) ? spec.width - len : 0;
    uint64_t zeros = 0;
    // %08.2f of -12.5 starts as "-12.50", 6 characters; lead is 1 and the 2 missing characters
    // become zeros after the sign, giving "-0012.50".
    if (!spec.left && spec.zero && finite) {
        zeros = pad;
        pad = 0;
    } else {
        lead = 0;
    }
    if (!spec.left) out.Fill(C(' '), pad);
    for (int i = 0; i < lead; ++i) out.Put(C(text[i]));
    out.Fill(C('0'), zeros);
    for (int i = lead; i < len; ++i) out.Put(C(text[i]));
    if (spec.left) out.Fill(C(' '), pad);
}

template <class C>
uint32_t pReadNumber(const C*& p) {
    uint64_t v = 0;
    while (*p >= C('0') && *p <= C('9')) {
        v = v * 10 + (*p++ - C('0'));
        // Clamping after each digit keeps v * 10 + 9 far inside 64 bits however many digits the
        // format holds. With no digits at all the result is 0, so "%.f" means precision 0.
        if (v > kMaxField) v = kMaxField;
    }
    return static_cast<uint32_t>(v);
}

// The list is passed by pointer so that the caller's position moves on with each argument read;
// the conversions that follow depend on it.
int64_t pSignedArg(ISize size, va_list* ap) {
    switch (size) {
        case ISize::kHH:
            // Arguments narrower than int arrive promoted to int, so they are read as int and cut
            // down afterwards: %hhd of 255 prints -1.
            return static_cast<signed char>(va_arg(*ap, int));
        case ISize::kH:
            return static_cast<short>(va_arg(*ap, int));
        case ISize::kL:
            return va_arg(*ap, long);
        case ISize::kLL:
            return va_arg(*ap, long long);
        case ISize::kJ:
            return va_arg(*ap, intmax_t);
        case ISize::kZ:
        case ISize::kT:
            return va_arg(*ap, ptrdiff_t);
        default:
            return va_arg(*ap, int);
    }
}

uint64_t pUnsignedArg(ISize size, va_list* ap) {
    switch (size) {
        case ISize::kHH:
            return static_cast<unsigned char>(va_arg(*ap, unsigned));
        case ISize::kH:
            return static_cast<unsigned short>(va_arg(*ap, unsigned));
        case ISize::kL:
            return va_arg(*ap, unsigned long);
        case ISize::kLL:
            return va_arg(*ap, unsigned long long);
        case ISize::kJ:
            return va_arg(*ap, uintmax_t);
        case ISize::kZ:
        case ISize::kT:
            return va_arg(*ap, size_t);
        default:
            return va_arg(*ap, unsigned);
    }
}

// Whether a %s/%S/%c/%C conversion takes 16-bit text.
template <class C>
bool pTakesWide(ISize size, C conv) {
    // An explicit size decides before the letter does, so %hs takes 8-bit text in a 16-bit format
    // too. Other sizes, such as ll, leave the choice to the letter.
    if (size == ISize::kH || size == ISize::kHH) return false;
    if (size == ISize::kL || size == ISize::kW) return true;
    bool lower = conv == C('s') || conv == C('c');
    return sizeof(C) == 2 ? lower : !lower;
}

template <class C>
uint64_t pFormat(C* buffer, uint32_t n, const C* format, va_list args) {
    va_list ap;
    // Reading from a copy leaves the caller's args where they were. It also gives &ap the type
    // va_list*, which the address of a parameter lacks on platforms where va_list is an array.
    va_copy(ap, args);
    IOut<C> out{buffer, n ? n - 1u : 0u};
    const C* p = format;
    while (*p) {
        if (*p != C('%')) {
            out.Put(*p++);
            continue;
        }
        // Kept so that an unfinished or unknown conversion can be copied from its percent sign.
        const C* start = p++;
        ISpec spec;
        // Flags may come in any order and repeat. A 0 is taken as a flag here, so in %08d the
        // width read afterwards is 8.
        for (;; ++p) {
            if (*p == C('-'))
                spec.left = true;
            else if (*p == C('+'))
                spec.plus = true;
            else if (*p == C(' '))
                spec.blank = true;
            else if (*p == C('#'))
                spec.alt = true;
            else if (*p == C('0'))
                spec.zero = true;
            else
                break;
        }
        if (*p == C('*')) {
            ++p;
            int w = va_arg(ap, int);
            // A negative width argument means left alignment, as in C. INT32_MIN has no positive
            // counterpart in an int, so it becomes INT32_MAX instead of being negated.
            if (w < 0) {
                spec.left = true;
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            spec.width = static_cast<uint32_t>(w);
        } else {
            spec.width = pReadNumber(p);
        }
        if (*p == C('.')) {
            ++p;
            if (*p == C('*')) {
                ++p;
                int prec = va_arg(ap, int);
                // A negative precision argument counts as none given, which is not the same as 0.
                spec.precision = prec < 0 ? -1 : prec;
            } else {
                spec.precision = pReadNumber(p);
            }
        }
        switch (*p) {
            case C('h'):
                // The increment steps past the first h and looks at the next character; only a
                // second h is consumed as well. The l case works the same way.
                spec.size = *++p == C('h') ? (++p, ISize::kHH) : ISize::kH;
                break;
            case C('l'):
                spec.size = *++p == C('l') ? (++p, ISize::kLL) : ISize::kL;
                break;
            case C('L'):
                spec.size = ISize::kBigL, ++p;
                break;
            case C('q'):
                spec.size = ISize::kLL, ++p;
                break;
            case C('j'):
                spec.size = ISize::kJ, ++p;
                break;
            case C('z'):
                spec.size = ISize::kZ, ++p;
                break;
            case C('t'):
                spec.size = ISize::kT, ++p;
                break;
            case C('w'):
                spec.size = ISize::kW, ++p;
                break;
            case C('I'):
                ++p;
                if (p[0] == C('6') && p[1] == C('4'))
                    spec.size = ISize::kLL, p += 2;
                else if (p[0] == C('3') && p[1] == C('2'))
                    spec.size = ISize::kI32, p += 2;
                else
                    spec.size = ISize::kZ;
                break;
            default:
                break;
        }

        const C conv = *p;
        if (!conv) {  // the format ends inside a conversion: copy it as written
            for (const C* q = start; q < p; ++q) out.Put(*q);
            break;
        }
        ++p;
        switch (conv) {
            case C('%'):
                out.Put(C('%'));
                break;
            case C('d'):
            case C('i'): {
                int64_t v = pSignedArg(spec.size, &ap);
                // Negating in unsigned arithmetic gives the right magnitude even for the lowest
                // 64-bit value, whose negation a signed type cannot hold.
                uint64_t magnitude =
                    v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                pPutInt(out, spec, magnitude, v < 0, true, 10, false, false);
                break;
            }
            case C('u'):
            case C('o'):
            case C('x'):
            case C('X'): {
                uint64_t v = pUnsignedArg(spec.size, &ap);
                unsigned base = conv == C('u') ? 10 : conv == C('o') ? 8 : 16;
                pPutInt(out, spec, v, false, false, base, conv == C('X'), false);
                break;
            }
            case C('p'): {
                ISpec pointerSpec = spec;
                // Replacing the precision with the full digit count fills the pointer with leading
                // zeros, whatever the format asked for, and keeps the 0 flag from acting; a larger
                // width pads with blanks.
                pointerSpec.precision = 2 * sizeof(void*);
                auto v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
                pPutInt(out, pointerSpec, v, false, false, 16, true, true);
                break;
            }
            case C('c'):
            case C('C'): {
                int v = va_arg(ap, int);
                C c = pTakesWide(spec.size, conv) ? pConvertChar<C>(static_cast<char16_t>(v))
                                                  : pConvertChar<C>(static_cast<char>(v));
                // One character is always put out, with the precision ignored. A character of 0 is
                // stored and counted like any other, so the returned length can exceed what StrLen
                // finds.
                uint64_t pad = spec.width > 1 ? spec.width - 1 : 0;
                if (!spec.left) out.Fill(C(' '), pad);
                out.Put(c);
                if (spec.left) out.Fill(C(' '), pad);
                break;
            }
            case C('s'):
            case C('S'):
                if (pTakesWide(spec.size, conv))
                    pPutText(out, spec, va_arg(ap, const char16_t*));
                else
                    pPutText(out, spec, va_arg(ap, const char*));
                break;
            case C('f'):
            case C('F'):
            case C('e'):
            case C('E'):
            case C('g'):
            case C('G'):
            case C('a'):
            case C('A'): {
                // A long double can take a different amount of the argument list than a double, so
                // it must be read as its own type before it is narrowed.
                double v = spec.size == ISize::kBigL ? static_cast<double>(va_arg(ap, long double))
                                                     : va_arg(ap, double);
                pPutFloat(out, spec, static_cast<char>(conv), v);
                break;
            }
            default:  // unknown conversion (and %n): copied as written
                // No argument is read for the conversion itself, though a * before it has already
                // taken its own.
                for (const C* q = start; q < p; ++q) out.Put(*q);
                break;
        }
    }
    va_end(ap);
    // The terminator goes after the text if it fitted, else into the last place: with n = 5 and 10
    // characters room is 4, so buffer[4] becomes 0.
    if (n) buffer[out.len < out.room ? out.len : out.room] = 0;
    return out.len;
}

uint32_t pWritten(uint64_t len, uint32_t n) {
    if (!n) return 0;
    // Turns the full length into the stored one: with n = 5, a length of 3 stays 3 and a length of
    // 10 becomes 4.
    return len < n - 1u ? static_cast<uint32_t>(len) : n - 1u;
}

// Appends to a growable string whose count includes the terminator: room
// for 128 characters at first, doubled until the text fits.
template <class C>
uint32_t pBufFormat(Array<C>& s, const C* format, va_list args) {
    // Dropping the old terminator makes the new text start on its place. Appending "cd" to "ab"
    // goes from a count of 3 to old = 2 and ends at 2 + 2 + 1 = 5.
    if (s.Count() && s.Last() == 0) s.SetCount(s.Count() - 1);
    const uint32_t old = s.Count();
    va_list ap;
    va_copy(ap, args);
    // The first pass only measures. Each pass needs its own copy of args, because a va_list that
    // has been read cannot be read again from the start.
    const uint64_t len = pFormat<C>(nullptr, 0, format, ap);
    va_end(ap);
    // The room is sized once; past 2^31 the heap's size check is fatal.
    uint32_t chunk = 128;
    while (len >= chunk && chunk < 0x80000000u) chunk *= 2;
    // The doubling runs until chunk is greater than len, which leaves a place for the terminator:
    // 127 characters fit in 128, and 128 need 256.
    s.Reserve(old + chunk, old + chunk);
    va_copy(ap, args);
    pFormat(s.Data() + old, chunk, format, ap);
    va_end(ap);
    // The count is raised only now, over text the second pass has already written behind the old
    // end; the extra 1 takes in the terminator.
    s.SetCount(old + static_cast<uint32_t>(len) + 1);
    ASSERT(s.Last() == 0);
    return static_cast<uint32_t>(len);
}

}  // namespace

uint32_t StrVPrintfLenA(char* buffer, uint32_t n, const char* format, va_list args) {
    uint64_t len = pFormat(buffer, n, format, args);
    // Capped one below the largest uint32_t so that a caller adding 1 for the terminator does not
    // wrap to 0.
    return len > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(len);
}

uint32_t StrVPrintfLenW(char16_t* buffer, uint32_t n, const char16_t* format, va_list args) {
    uint64_t len = pFormat(buffer, n, format, args);
    return len > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(len);
}

uint32_t StrVPrintfA(char* buffer, uint32_t n, const char* format, va_list args) {
    return pWritten(pFormat(buffer, n, format, args), n);
}

uint32_t StrVPrintfW(char16_t* buffer, uint32_t n, const char16_t* format, va_list args) {
    return pWritten(pFormat(buffer, n, format, args), n);
}

uint32_t StrPrintfA(char* buffer, uint32_t n, const char* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t r = StrVPrintfA(buffer, n, format, args);
    va_end(args);
    return r;
}

uint32_t StrPrintfW(char16_t* buffer, uint32_t n, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t r = StrVPrintfW(buffer, n, format, args);
    va_end(args);
    return r;
}

uint32_t StrBufVPrintfA(Array<char>& s, const char* format, va_list args) {
    return pBufFormat(s, format, args);
}

uint32_t StrBufVPrintfW(Array<char16_t>& s, const char16_t* format, va_list args) {
    return pBufFormat(s, format, args);
}

uint32_t StrBufPrintfA(Array<char>& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t r = StrBufVPrintfA(s, format, args);
    va_end(args);
    return r;
}

uint32_t StrBufPrintfW(Array<char16_t>& s, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t r = StrBufVPrintfW(s, format, args);
    va_end(args);
    return r;
}
