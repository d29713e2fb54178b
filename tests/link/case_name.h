#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
// Names each instance of a parametrised suite after its case's `name`, so a
// failure says which row of the table broke.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace vantiro
