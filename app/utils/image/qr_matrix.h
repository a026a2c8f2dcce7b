#pragma once

#include <QString>

#include <vector>

namespace vantrel {

// The modules of a QR code of a text (error correction M, byte mode), row by
// row. Empty when the text is empty or too long for a QR code. Pure: safe to
// run in a worker.
class QrMatrix
{
public:
    static QrMatrix encode(const QString &text);

    // Modules per side; 0 when nothing could be encoded.
    int modules() const { return _modules; }
    bool isEmpty() const { return _modules <= 0; }
    bool isDark(int x, int y) const { return _dark[size_t(y) * size_t(_modules) + size_t(x)]; }

private:
    int _modules = 0;
    std::vector<bool> _dark;
};

} // namespace vantrel
