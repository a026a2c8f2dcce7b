#pragma once

#include <QWidget>

namespace vantrel {

// What is new in the latest version, with the way to get it. Opened with ViewUtil::showMyDialog on the home page.
class VersionDialog : public QWidget
{
    Q_OBJECT
public:
    explicit VersionDialog(QWidget *parent = nullptr);
    ~VersionDialog() override;
};

} // namespace vantrel
