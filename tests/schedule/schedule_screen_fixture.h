#pragma once

// The schedule screens' fixture: a page with its overlay as the global
// context, the main account signed in, the plan screens' permission test
// set to the keys granted, and helpers over the dialogs it shows.

#include "support/service_fixture.h"

#include "controller/main/permission_keys.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace vantrel::standin {

class ScheduleScreenTest : public ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    void grant(std::vector<PermissionKey> keys);
    int requests(const QString &path);
    QWidget *top();
    QString topName();
    // Presses the visible button of the topmost dialog that reads `text`.
    bool press(const QString &text);
    void closeDialogs();
    // build/shots/ + name.
    static QString shot(const QString &name);

    std::vector<PermissionKey> granted;
    std::unique_ptr<QWidget> page;
};

} // namespace vantrel::standin
