#include "page/project/project_page.h"

#include "platform/router.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

ProjectPage::ProjectPage(const Project &project, QWidget *parent)
    : QWidget(parent)
    , _project(project)
{
    setObjectName(QStringLiteral("projectPage"));
    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(QStringLiteral("返回"));
    connect(back, &QPushButton::clicked, this, [] {
        if (Router *router = Router::shared())
            router->pop();
    });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(project.title), 1, Qt::AlignCenter);
}

QString ProjectPage::routeName()
{
    return QStringLiteral("project");
}

QString ProjectPage::projectArgument()
{
    return QStringLiteral("project");
}

bool ProjectPage::open(const Project &project)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{projectArgument(), QVariant::fromValue(project)}});
}

} // namespace vantrel
