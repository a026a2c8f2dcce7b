/*
 * Gives GoogleTest its PrintTo overloads, placed in the global namespace beside the Qt types so
 * that argument-dependent lookup finds them.
 */
#pragma once

// Readable failure messages for the Qt values these tests compare.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QSize &size, std::ostream *os) { *os << size.width() << "x" << size.height(); }
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << bytes.size() << " bytes";
    // Longer arrays show only their length, as a picture's hex would flood the log.
    if (bytes.size() <= 64)
        *os << " \"" << bytes.toHex().toStdString() << '"';
}
