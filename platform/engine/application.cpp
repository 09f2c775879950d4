/*
 * Keeps application-wide values in the engine context; the class holds no data of its own. The
 * string getters return references into that context, so a later set changes what a caller still
 * holding one sees. Changing the data path also saves and drops the settings, while Quit merely
 * raises a flag for the run loop to read.
 */
#include "platform/engine/application.h"

#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"
#include "platform/engine/settings/player_prefs.h"

#include <algorithm>

namespace Engine {

using Detail::Ctx;

std::string const& Application::version() { return Ctx().application.version; }
void Application::SetVersion(std::string version) { Ctx().application.version = std::move(version); }

void Application::Quit() { Ctx().application.quitRequested = true; }
bool Application::quitRequested() { return Ctx().application.quitRequested; }

std::string const& Application::persistentDataPath() { return Ctx().application.persistentDataPath; }

void Application::SetPersistentDataPath(std::string path)
{
    auto& ctx = Ctx();
    // Setting the same path again writes nothing and keeps the settings already in memory.
    if (ctx.application.persistentDataPath == path)
        return;
    // Settings live in the data directory: changes go to the old one, the new one's are read on
    // next use.
    PlayerPrefs::Save();
    ctx.application.persistentDataPath = std::move(path);
    ctx.prefs = {};
}

std::string const& Application::streamingAssetsPath() { return Ctx().application.streamingAssetsPath; }
void Application::SetStreamingAssetsPath(std::string path) { Ctx().application.streamingAssetsPath = std::move(path); }

std::string const& Application::cultureName() { return Ctx().application.cultureName; }
void Application::SetCultureName(std::string name) { Ctx().application.cultureName = std::move(name); }

int Application::targetFrameRate() { return Ctx().application.targetFrameRate; }
// Stores either -1 or a value from 1 to 1000: 0 and -5 become -1, 60 stays 60 and 5000 becomes
// 1000.
void Application::SetTargetFrameRate(int framesPerSecond) { Ctx().application.targetFrameRate = framesPerSecond > 0 ? std::min(framesPerSecond, 1000) : -1; }

int Application::FrameRateOr(int fallback)
{
    // With -1 stored, a fallback of 60 gives 60; with 30 stored the fallback is ignored.
    int target = targetFrameRate();
    return target > 0 ? target : fallback;
}

bool Application::isPlaying() { return Ctx().application.isPlaying; }
void Application::SetIsPlaying(bool playing) { Ctx().application.isPlaying = playing; }

void Application::OpenURL(std::string_view url)
{
    Debug::Log("OpenURL: " + std::string(url));
}

Velmor::Event<>& Application::quitting() { return Ctx().application.quitting; }

}
