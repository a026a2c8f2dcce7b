/*
 * Declares the Clipboard implementation backed by Qt; it keeps no state, so instances share the
 * system clipboard.
 */
#pragma once

#include "platform/clipboard.h"

namespace vantrel {

class QtClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
    QString text() const override;
    void setImage(const QImage &image) override;
    bool setPng(const QByteArray &png) override;
    QImage image() const override;
};

} // namespace vantrel
