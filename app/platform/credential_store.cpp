#include "platform/credential_store.h"

namespace vantrel {

namespace {
CredentialStore *g_shared = nullptr;
}

CredentialStore::CredentialStore(QObject *parent) : QObject(parent) {}

CredentialStore::~CredentialStore()
{
    if (g_shared == this)
        g_shared = nullptr;
}

CredentialStore *CredentialStore::shared() { return g_shared; }

void CredentialStore::setShared(CredentialStore *store) { g_shared = store; }

} // namespace vantrel
