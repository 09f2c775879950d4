/*
 * Holds the one process-wide TapTap client, which SetClient takes ownership of and replaces.
 */
#include "platform/taptap/tap_client.h"

#include "platform/core/process_state.h"

namespace TapTap {

namespace {
std::unique_ptr<ITapClient>& CurrentClient()
{
    static std::unique_ptr<ITapClient> client;
    return client;
}

// The variable exists only for its initialiser, which registers, during static initialisation, a
// callback that drops the client.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("TapTap::Client", Velmor::ProcessState::Stage::Facades, [] { CurrentClient().reset(); });
}

std::string TapAccount::ToString() const
{
    return "TapAccount{name=" + name + ", objectId=" + objectId + "}";
}

ITapClient* Client()
{
    return CurrentClient().get();
}

void SetClient(std::unique_ptr<ITapClient> client)
{
    CurrentClient() = std::move(client);
}

void ResetClient()
{
    CurrentClient().reset();
}

}
