/*
 * OnEnable copies the text and style into both elements and starts Active, which waits a frame,
 * compares the widths and then starts Move. Active hands its result to Move through isScrolled and
 * origin, so Move is meaningful only after it. Both coroutine handles are kept so that a restart
 * or a disable can stop what is still running.
 */
#include "game/ui/scroll_text.h"

#include "game/ui/widget_check.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"

namespace UI {

void ScrollText::ExecuteInEditor()
{
    auto* rect = mainRect.Get();
    if (!rect) {
        Game::UI::CheckRequired(*this, { { "mainRect", false } });
        return;
    }
    origin = rect->rect().width * 0.5f;
    rect->anchoredPosition = { origin, rect->rect().height };
}

void ScrollText::OnEnable()
{
    if (!Game::UI::CheckRequired(*this,
            { { "main", bool(main) }, { "temp", bool(temp) }, { "scrollRect", bool(scrollRect) }, { "mainRect", bool(mainRect) }, { "mask", bool(mask) }, { "tempRect", bool(tempRect) } }))
        return;
    main->text = text;
    temp->text = text;
    temp->text = main->text;
    temp->fontSize = main->fontSize;
    temp->color = main->color;
    temp->font = main->font;
    temp->fontStyle = main->fontStyle;

    // The wait objects are created on the first enable and reused by later ones.
    if (!waitForSeconds)
        waitForSeconds = Engine::WaitForSeconds { 0.02f };
    if (!waitForEndOfFrame)
        waitForEndOfFrame = Engine::WaitForEndOfFrame {};
    // Active only ever sets this to true, so without clearing it a text that now fits would still
    // scroll.
    isScrolled = false;
    if (!mainContentSizeFitter)
        mainContentSizeFitter = main->GetComponent<Engine::UI::ContentSizeFitter>();

    StopRoutine(activeCoroutine);
    activeCoroutine = StartCoroutine(Active());
}

void ScrollText::OnDisable()
{
    StopRoutine(activeCoroutine);
    StopRoutine(moveCoroutine);
}

void ScrollText::StopRoutine(Engine::Coroutine& routine)
{
    if (routine)
        StopCoroutine(routine);
    // An empty handle marks the routine as stopped, so a second call does nothing.
    routine = {};
}

Engine::Routine ScrollText::Active()
{
    // The text was set in this same frame; the widths compared below are read only after layout
    // has had the chance to follow it.
    co_await *waitForEndOfFrame;
    // The references may have gone while the frame ran.
    auto* area = scrollRect.Get();
    auto* mainArea = mainRect.Get();
    auto* maskArea = mask.Get();
    auto* tempArea = tempRect.Get();
    if (!area || !mainArea || !maskArea || !tempArea)
        co_return;
    if (area->rect().width < mainArea->rect().width) {
        maskArea->gameObject()->SetActive(true);
        if (!tempContentSizeFitter && temp)
            tempContentSizeFitter = temp->GetComponent<Engine::UI::ContentSizeFitter>();
        isScrolled = true;
        origin = mainArea->rect().width * 0.5f;
        mainArea->anchoredPosition = { origin, mainArea->rect().height };
        float width = area->rect().width;
        maskArea->sizeDelta = { width, maskArea->sizeDelta.y };
        maskArea->anchoredPosition = { width * 0.5f, maskArea->anchoredPosition.y };
        tempArea->anchoredPosition = { origin, tempArea->anchoredPosition.y };
    } else {
        maskArea->gameObject()->SetActive(false);
    }
    // This routine is about to end, so its handle is dropped before anything could try to stop it.
    activeCoroutine = {};
    // A Move left from an earlier run would shift the text alongside the new one and double its
    // speed.
    StopRoutine(moveCoroutine);
    // Hiding the mask may have hidden this object too, where nothing can start.
    if (gameObject()->activeInHierarchy())
        moveCoroutine = StartCoroutine(Move());
}

Engine::Routine ScrollText::Move()
{
    Engine::Debug::Log("Loop");
    if (!isScrolled) {
        co_await Engine::WaitForNextFrame {};
        co_return;
    }
    while (isActiveAndEnabled()) {
        auto* rect = mainRect.Get();
        if (!rect)
            co_return;
        float x = rect->anchoredPosition.x;
        // With origin 150 and speed 1, a step from -149 gives -150, which is kept; the next would
        // give -151, so x jumps back to 150.
        x = x - speed < -origin ? origin : x - speed;
        rect->anchoredPosition = { x, rect->anchoredPosition.y };
        co_await *waitForSeconds;
    }
}

}
