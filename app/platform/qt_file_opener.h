/*
 * Declares the FileOpener whose launch step goes through Qt's desktop services.
 */
#pragma once

#include "platform/file_opener.h"

namespace vantrel {

class QtFileOpener : public FileOpener
{
protected:
    bool launch(const QString &absolutePath) override;
};

} // namespace vantrel
