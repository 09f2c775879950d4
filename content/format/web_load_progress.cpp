/*
 * Turns a loader's optional pending web request into one progress number.
 */
#include "content/format/web_load_progress.h"

#include "platform/web/web_request.h"

namespace Tolva {

float WebLoadProgress::GetWebProgress() const
{
    return WeqOperation ? WeqOperation->Progress() : 1.f;
}

}
