// An environment variable set for the life of an object, then put back as
// it was (unset if it was not set).
#pragma once

#include <QByteArray>

namespace Marevane::Testing {

class CScopedVariable {
  public:
    CScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(m_name, value);
    }
    ~CScopedVariable()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

  private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace Marevane::Testing
