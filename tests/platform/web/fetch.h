#pragma once

#include "platform/tasks/block_on.h"
#include "platform/web/web_request.h"

#include <cstdint>
#include <random>
#include <string>

namespace WebTest {

// One request on the main thread, waited for while the main-thread queue drains.
inline Web::Response Fetch(std::string url, Web::RequestOptions options = {})
{
    auto request = Web::WebRequest::Get(std::move(url), std::move(options));
    Tasks::BlockOn(request->Completion());
    return request->GetResponse();
}

inline std::string RandomBytes(size_t size, uint32_t seed = 7)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

inline std::string Text(std::vector<uint8_t> const& body)
{
    return std::string(body.begin(), body.end());
}

}
