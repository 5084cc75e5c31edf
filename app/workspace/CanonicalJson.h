#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <stdexcept>

// The compact JSON text that shared records are exchanged and compared in,
// written byte for byte the same by every client: object members sorted by
// key, no white space between tokens, "/" not escaped, text as UTF-8.
// Written here rather than by QJsonDocument, whose number texts differ
// (0.0001 comes out as "1e-04").
namespace CanonicalJson {

class EncodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text of a value. Throws EncodingError for a number that is not finite.
QByteArray write(const QJsonValue &value);

// A number's text: an integer that JSON read as one in its decimal digits; a
// real as the shortest text that reads back to the same double, without a
// fractional part when it is integral (1, 2.5, 0.0001) and in exponent form
// below 0.0001 or above 2^53 (1e-05, 1e+16). Throws EncodingError when not
// finite.
QByteArray number(double value);

// A string's text: quotes, backslash escapes for '"', '\\' and the control
// characters (\b \f \n \r \t, others as \u00xx), everything else as UTF-8;
// an unpaired surrogate becomes U+FFFD.
QByteArray string(const QString &text);

// Deep equality of JSON values: texts under Unicode canonical equivalence,
// numbers by numeric value (1 equals 1.0), arrays in order, objects by their
// keys and the value under each key.
bool equal(const QJsonValue &a, const QJsonValue &b);

// Text equality under Unicode canonical equivalence.
bool equalText(const QString &a, const QString &b);

} // namespace CanonicalJson
