/*
 * Keeps one process-wide pointer to a store, which it does not own.
 */
#include "platform/credential_store.h"

namespace vantrel {

namespace {
CredentialStore *g_sharedCredentials = nullptr;
}

CredentialStore::CredentialStore(QObject *parent) : QObject(parent) {}

CredentialStore::~CredentialStore()
{
    // Only the installed store clears the pointer; destroying another leaves it in place.
    if (g_sharedCredentials == this)
        g_sharedCredentials = nullptr;
}

CredentialStore *CredentialStore::shared() { return g_sharedCredentials; }

void CredentialStore::setShared(CredentialStore *store) { g_sharedCredentials = store; }

} // namespace vantrel
