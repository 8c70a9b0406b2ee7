// What the diary tests share: the app state as a new start leaves it.
#pragma once

#include <models/providers/app_state.h>

namespace plovar::test {

// No diary answer in the app state, no item ticked, no stored record read.
inline void forgetDiaryAnswers() {
    models::AppState &state = models::AppState::instance();
    state.setSelectedFrequency({});
    state.setBushMedOption({});
    state.setMainlandOther({});
    state.setSeaFoodOther({});
    state.setFruitVegOther({});
    state.setBushMedOther({});
    state.setMainlandMeats(models::AppState::initialMainlandMeats());
    state.setSeafoodTypes(models::AppState::initialSeafoodTypes());
    state.setFruitVegTypes(models::AppState::initialFruitVegTypes());
    state.setBushMedTypes(models::AppState::initialBushMedTypes());
    state.setDiaryReadFor({});
}

} // namespace plovar::test
