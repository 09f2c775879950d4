/*
 * Starts script coroutines, decides in each phase whose wait is over, resumes those and frees the
 * finished or stopped ones. MakeWait stamps a wait with the current frame and end time, and
 * RunRoutines compares them with the clock. Freed routines leave null slots, so indexes hold
 * during a pass.
 */
#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"
#include "platform/tasks/main_thread.h"

namespace Engine {

namespace Detail {

RoutineWait MakeWait(WaitKind kind, double seconds, uint64_t routine)
{
    auto& clock = Ctx().clock;
    RoutineWait wait;
    wait.kind = kind;
    wait.frame = clock.frameCount;
    wait.routine = routine;
    // Seconds count on the engine clock and SecondsRealtime on real time since clock.start, so
    // RunRoutines must compare each with its own clock. At clock.time 10, a Seconds wait of 2 ends
    // at 12.
    if (kind == WaitKind::Seconds)
        wait.until = clock.time + seconds;
    else if (kind == WaitKind::SecondsRealtime)
        wait.until = std::chrono::duration<double>(Tasks::MainThread::Now() - clock.start).count() + seconds;
    return wait;
}

void ReportRoutineError(std::exception_ptr error)
{
    Debug::LogException(error);
}

namespace {

// A finished, stopped or unknown id counts as not running, so a wait on it is over.
bool IsRunning(uint64_t id)
{
    for (auto& routine : Ctx().routines)
        if (routine && routine->id == id && !routine->stopped)
            return true;
    return false;
}

// Resumes one routine; finishes it when it ends or was stopped from inside. `slot` may be reset.
void Resume(std::unique_ptr<RoutineState>& slot)
{
    // The state lives on the heap, so this pointer survives growth of the list, while `slot` may
    // dangle after the resume.
    auto* routine = slot.get();
    routine->running = true;
    routine->handle.resume();
    routine->running = false;
    if (routine->handle.done() || routine->stopped) {
        routine->handle.destroy();
        // The vector may have grown meanwhile; find the slot again by identity.
        for (auto& each : Ctx().routines)
            if (each.get() == routine) {
                each.reset();
                break;
            }
    }
}

size_t IndexOf(uint64_t id)
{
    auto& routines = Ctx().routines;
    for (size_t i = 0; i < routines.size(); ++i)
        if (routines[i] && routines[i]->id == id)
            return i;
    return size_t(-1);
}

}

void Lifecycle::RunRoutines(RoutinePhase phase)
{
    auto& ctx = Ctx();
    auto& clock = ctx.clock;
    double realtime = std::chrono::duration<double>(Tasks::MainThread::Now() - clock.start).count();
    // Routines started during the pass lie beyond this count; StartCoroutine has already run their
    // first stretch.
    size_t count = ctx.routines.size();
    for (size_t i = 0; i < count; ++i) {
        auto* routine = ctx.routines[i].get();
        if (!routine || routine->stopped)
            continue;
        // With the owner gone, the coroutine is destroyed without being resumed.
        if (!routine->owner) {
            routine->handle.destroy();
            ctx.routines[i].reset();
            continue;
        }
        auto const& wait = routine->handle.promise().wait;
        bool due = false;
        if (phase == RoutinePhase::EndOfFrame) {
            due = wait.kind == WaitKind::EndOfFrame;
        } else {
            switch (wait.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                // A wait made in frame 7 is due in frame 8 at the earliest, so a routine advances
                // at most once per frame here.
                due = wait.frame < clock.frameCount;
                break;
            case WaitKind::Seconds:
                due = wait.frame < clock.frameCount && clock.time >= wait.until;
                break;
            case WaitKind::SecondsRealtime:
                due = wait.frame < clock.frameCount && realtime >= wait.until;
                break;
            case WaitKind::Routine:
                // There is no frame check, so the waiting routine can go on in the same pass if
                // the awaited one ended earlier in it.
                due = !IsRunning(wait.routine);
                break;
            case WaitKind::EndOfFrame:
                break;
            }
        }
        if (due)
            Resume(ctx.routines[i]);
    }
}

}

Coroutine ScriptComponent::StartCoroutine(Routine routine)
{
    // Release passes the handle to this method, so each later exit must destroy it or store it in
    // the list.
    auto handle = routine.Release();
    if (!handle)
        return {};
    if (!gameObject()->activeInHierarchy() || _destroying) {
        handle.destroy();
        Debug::LogError("Coroutine couldn't be started because the the game object '" + gameObject()->name + "' is inactive!", this);
        return {};
    }
    auto& ctx = Detail::Ctx();
    auto state = std::make_unique<Detail::RoutineState>();
    state->id = ctx.nextRoutineId++;
    state->owner = this;
    state->handle = handle;
    Coroutine result { state->id };
    ctx.routines.push_back(std::move(state));
    // Runs up to the first wait before returning, so the routine may already be finished when the
    // caller gets its id.
    Detail::Resume(ctx.routines.back());
    return result;
}

void ScriptComponent::StopCoroutine(Coroutine coroutine)
{
    auto& ctx = Detail::Ctx();
    size_t index = Detail::IndexOf(coroutine.id);
    if (index == size_t(-1))
        return;
    auto& routine = ctx.routines[index];
    // A script can stop only its own routines; the id of another script's routine is ignored.
    if (routine->owner.GetId() != GetId())
        return;
    routine->stopped = true;
    // Called from inside the routine itself, this leaves the freeing to Resume.
    if (!routine->running) {
        routine->handle.destroy();
        routine.reset();
    }
}

void ScriptComponent::StopAllCoroutines()
{
    Detail::Lifecycle::StopRoutinesOf(*this);
}


}
