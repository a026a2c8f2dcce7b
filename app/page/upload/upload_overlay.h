#pragma once

#include <QWidget>

namespace vantrel {

// The task-centre button over the home page that opens the upload dialog.
class UploadOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit UploadOverlay(QWidget *parent = nullptr);
    ~UploadOverlay() override;
};

} // namespace vantrel
