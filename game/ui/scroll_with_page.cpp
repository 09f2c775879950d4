/*
 * SetPageCount, PrePage and NextPage all end in RefreshPageCount, which repaints the markers from
 * currentPage and raises the event. Slot i of the pool stands for page i + 1, and both the labels
 * and the highlighting rely on that order. SetPageCount sets totalPage, so it has to run before
 * turning pages makes sense.
 */
#include "game/ui/scroll_with_page.h"

#include "game/ui/widget_check.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/tween.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

#include <string>

namespace Game::UI {

namespace {

constexpr float kMarkerTweenSeconds = 0.1f;

}

void ScrollWithPage::Awake()
{
    Engine::Ref<ScrollWithPage> self(this);
    if (auto* left = leftBtn.Get())
        left->onClick.AddListener([self] {
            if (auto* pages = self.Get())
                pages->PrePage();
        });
    if (auto* right = rightBtn.Get())
        right->onClick.AddListener([self] {
            if (auto* pages = self.Get())
                pages->NextPage();
        });
    // Checked after the wiring, so one missing button is reported while the other still works.
    CheckRequired(*this, { { "leftBtn", bool(leftBtn) }, { "rightBtn", bool(rightBtn) } });
}

void ScrollWithPage::SetPageCount(int32_t pageCount)
{
    totalPage = pageCount;
    if (!pool)
        pool.emplace();
    // Hiding all markers first means the loop below has to show only the ones needed, which also
    // covers a smaller count.
    for (auto& marker : *pool)
        if (auto* object = marker.Get())
            object->SetActive(false);
    // The sign is tested before the cast, because a negative count would become a huge size_t.
    // Only the shortfall is made: with 3 markers and a count of 5, two are added.
    if (pageCount > 0 && size_t(pageCount) > pool->size()) {
        if (CheckRequired(*this, { { "pagePrefab", bool(pagePrefab) }, { "pageParent", bool(pageParent) } })) {
            while (pool->size() < size_t(pageCount)) {
                auto* marker = Engine::Object::Instantiate(pagePrefab.Get(), pageParent.Get());
                // Without this exit the loop would never end, as the pool would stop growing.
                if (!marker)
                    break;
                marker->SetActive(false);
                pool->emplace_back(marker);
            }
        }
    }
    currentPage = 1;
    // The pool can be shorter than pageCount when the prefab or parent is missing, hence the
    // second bound.
    for (int32_t index = 0; index < pageCount && size_t(index) < pool->size(); ++index) {
        auto* marker = (*pool)[size_t(index)].Get();
        if (!marker)
            continue;
        marker->SetActive(true);
        if (auto* label = marker->GetComponentInChildren<Engine::UI::Text>())
            label->text = std::to_string(index + 1);
    }
    RefreshPageCount();
}

void ScrollWithPage::RefreshPageCount()
{
    if (pool) {
        // Hidden markers are restyled as well, so the cost follows the largest count so far and
        // not the current one.
        for (size_t index = 0; index < pool->size(); ++index) {
            auto* marker = (*pool)[index].Get();
            if (!marker)
                continue;
            auto* image = marker->GetComponent<Engine::UI::Image>();
            auto* rect = marker->rectTransform();
            if (image)
                image->color = normalPageNumColor;
            if (rect)
                Engine::Tween::SizeDelta(*rect, originSize, kMarkerTweenSeconds);
            if (int64_t(index) + 1 == currentPage) {
                if (image)
                    image->color = activePageNumColor;
                // Started after the first, so it replaces it.
                if (rect)
                    Engine::Tween::SizeDelta(*rect, activeSize, kMarkerTweenSeconds);
            }
        }
    }
    PageChangeEvent.Invoke();
}

void ScrollWithPage::PrePage()
{
    // From page 3 this goes to 2; from page 1 it wraps to the last page.
    if (currentPage >= 2)
        --currentPage;
    else
        currentPage = totalPage;
    RefreshPageCount();
}

void ScrollWithPage::NextPage()
{
    // Added in 64 bits so that the largest int32_t cannot overflow. On page 5 of 5, 6 > 5 wraps to
    // page 1.
    if (int64_t(currentPage) + 1 > totalPage)
        currentPage = 1;
    else
        ++currentPage;
    RefreshPageCount();
}

}
