#pragma once

#include "common/Dates.h"
#include "message/data/ParticipantData.h"

#include <QDate>
#include <QString>
#include <array>

// A message's header and its five participants as the message object holds them after loading: texts as shown,
// list fields as entry positions (-1 for none), dates with ZeroDate for none. The control rules and the prints
// read this, so they need not know the object.
struct MessageData
{
    bool isNew = true;
    bool refusal = false;
    int ActionValue = 0;
    int STATUS = 0; // of the stored record; 0 for a new message

    QString VO;
    QString DOP_V;
    QString PRIZ6001;
    QDate DateOP = ZeroDate();
    QDate DATE_S = ZeroDate();
    bool dateSShown = false;
    QString CodeVal;
    QString MetalCode;
    QString SumRub;
    QString SumVal;
    QString Ground;
    QString DESCR;
    int B_PAYER = 0; // 0 "1 - наш клиент", 1 "2 - наш банк", 2 "0 - не наш клиент"
    int B_RECIP = 2;
    int PART = 0;
    int TERROR = 0;
    QDate DATE_P = ZeroDate();
    int NUMB_P = 0;
    QDate DATE_PAY_D = ZeroDate();
    QString NUM_PAY_D;
    bool ConversOper = false;
    QString CURREN_CON;
    QString SUM_CON;
    bool PRIZ_SD = false;
    QString OKATO;
    QString RegNum;
    QString BIK_S;
    QString NUMBF_S;
    QString ND_KO;
    QString TEL;
    bool BRANCH = false;
    QString KTU_SS;
    QString BIK_SS;
    QString NUMBF_SS;

    // 0 payer, 1 payer's representative, 2 recipient's representative, 3 recipient, 4 principal.
    std::array<ParticipantData, 5> participants;

    bool operator==(const MessageData&) const = default;
};
