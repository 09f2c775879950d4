#include "game/bindable_property.h"

namespace Velmor::Core {

// The element types the game uses most, compiled once here.
template class BindableProperty<bool>;
template class BindableProperty<int32_t>;
template class BindableProperty<int64_t>;
template class BindableProperty<float>;
template class BindableProperty<double>;
template class BindableProperty<std::string>;

}
