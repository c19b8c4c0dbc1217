// The live counts a wrapper test starts from: framework strings and values and COM objects.
// A fixture takes them when its test starts and checks them when everything the test made is
// gone, so a string, value or automation object that leaked or was released twice fails the test.
#pragma once

#include <gtest/gtest.h>

#include "platform/automation/unknwn.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"

class LiveCounts {
  public:
    void Take() {
        m_strings = CTString::LiveCount();
        m_values = CTValue::LiveCount();
        m_com = ComObjectsAlive();
    }
    void ExpectUnchanged() const {
        EXPECT_EQ(CTString::LiveCount(), m_strings) << "a CTString leaked or was released twice";
        EXPECT_EQ(CTValue::LiveCount(), m_values) << "a CTValue leaked or was released twice";
        EXPECT_EQ(ComObjectsAlive(), m_com) << "a COM object leaked or was released twice";
    }

  private:
    long m_strings = 0, m_values = 0;
    LONG m_com = 0;
};
