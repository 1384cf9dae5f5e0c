#pragma once
// Fixtures that run every test once on each backend of the host database:
// the stand-in and a PostgreSQL server (see DemoDb.h).
#include "support/DemoDb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

namespace testsupport {

inline void PrintTo(Backend backend, std::ostream* os) { *os << backendName(backend); }

inline auto eachBackend() { return testing::Values(Backend::StandIn, Backend::Postgres); }

// The backend of a test's parameter: the backend itself, or the first of a
// (backend, case) pair.
inline Backend backendOf(Backend backend) { return backend; }
template <class Case>
Backend backendOf(const std::tuple<Backend, Case>& param) {
    return std::get<0>(param);
}

// Test names: the backend's, followed by the case's own `name` for a
// (backend, case) pair.
struct BackendTestName {
    std::string operator()(const testing::TestParamInfo<Backend>& info) const { return backendName(info.param); }
    template <class Case>
    std::string operator()(const testing::TestParamInfo<std::tuple<Backend, Case>>& info) const {
        return std::string(backendName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    }
};

// A parameterised fixture over `Database`, a class whose open(Backend) makes
// the test's database on that backend and connects to it; Param is the
// backend or a (backend, case) pair. Database is ready when the fixtures
// derived from this one construct their own members.
template <class Database, class Param = Backend>
class OnBackends : public Database, public testing::TestWithParam<Param> {
protected:
    OnBackends() { Database::open(backendOf(this->GetParam())); }
};

}  // namespace testsupport

// The suite once on each backend (its parameter is the backend).
#define INSTANTIATE_ON_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testsupport::eachBackend(), testsupport::BackendTestName())

// Every case of `cases` (a generator of structs with a `name`) on each
// backend; the suite's parameter is the pair (backend, case).
#define INSTANTIATE_CASES_ON_BACKENDS(Suite, cases)                                                      \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, testing::Combine(testsupport::eachBackend(), cases), \
                             testsupport::BackendTestName())
