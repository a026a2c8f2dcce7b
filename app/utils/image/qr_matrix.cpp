#include "utils/image/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace vantrel {

QrMatrix QrMatrix::encode(const QString &text)
{
    QrMatrix matrix;
    if (text.isEmpty())
        return matrix;
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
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
