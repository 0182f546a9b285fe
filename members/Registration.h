#pragma once
// The module's forms register in two groups, each in its own file.
void registerMemberRecordForms(); // MemberForms.cpp: records, centre, types, top-up, cards, import
void registerPointsSmsForms();    // PointsSmsForms.cpp: points, SMS, reminders
