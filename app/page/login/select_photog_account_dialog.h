#pragma once

#include "model/photog_simple.h"
#include "widget/common_dialog.h"
#include "widget/dialog_handle.h"

#include <QList>

#include <functional>
#include <optional>

namespace vantrel {

// The choice of the studio a staff member signs in to, when the number
// belongs to several: one row per studio with its avatar, name and masked
// number. A click on a row closes the dialog with that studio.
class SelectPhotogAccountDialog : public CommonDialog
{
    Q_OBJECT
public:
    explicit SelectPhotogAccountDialog(const QList<PhotogSimple> &studios, QWidget *parent = nullptr);

    // Opens it over the context's page; `chosen` gets the studio, or nothing
    // when the dialog was closed without a choice.
    static DialogHandle open(QWidget *context, const QList<PhotogSimple> &studios,
                             std::function<void(std::optional<PhotogSimple>)> chosen);

    // The rows, in the order of the studios.
    QList<QWidget *> rows() const { return _rows; }

private:
    struct Built
    {
        QWidget *body = nullptr;
        QList<QWidget *> rows;
    };
    SelectPhotogAccountDialog(Built built, QWidget *parent);
    static Built _buildList(const QList<PhotogSimple> &studios);

    QList<QWidget *> _rows;
};

} // namespace vantrel
