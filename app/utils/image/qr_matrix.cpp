#include "utils/image/qr_matrix.h"

#include "platform/runtime_library.h"

#include <qrencode.h>

#include <memory>

namespace vantrel {

namespace {

struct QrEncoder
{
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

// The QR code library, opened by the first code made; nothing when it
// cannot be.
const QrEncoder *qrEncoder()
{
    static const std::optional<QrEncoder> encoder =
        RuntimeLibrary::load<QrEncoder>(VANTREL_QRENCODE_SONAME, [](RuntimeLibrary &library, QrEncoder &functions) {
            library.bind(functions.encodeString, "QRcode_encodeString");
            library.bind(functions.free, "QRcode_free");
        });
    return encoder ? &*encoder : nullptr;
}

} // namespace

QrMatrix QrMatrix::encode(const QString &text)
{
    QrMatrix matrix;
    const QrEncoder *encoder = qrEncoder();
    if (text.isEmpty() || !encoder)
        return matrix;
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        encoder->encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), encoder->free);
    if (!code || code->width <= 0)
        return matrix;
    matrix._modules = code->width;
    matrix._dark.resize(size_t(code->width) * size_t(code->width));
    // The lowest bit of each byte says the module is dark.
    for (size_t i = 0; i < matrix._dark.size(); ++i)
        matrix._dark[i] = code->data[i] & 1;
    return matrix;
}

} // namespace vantrel
