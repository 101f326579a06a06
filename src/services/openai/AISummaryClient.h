#pragma once

#include <QCoroTask>
#include <QString>

// The AI summary client as the export sheet and the AI settings page hold it, so their tests can
// substitute it. OpenAIService implements it; see there for the behaviour and the failures.
class AISummaryClient {
public:
    virtual ~AISummaryClient() = default;

    // A key is stored and is not blank.
    virtual QCoro::Task<bool> isConfigured() = 0;
    // A narrative of the report text, as the user reads it.
    virtual QCoro::Task<QString> summarize(QString reportText) = 0;
    // A minimal request with the stored key and model; returns when the service accepts it.
    virtual QCoro::Task<> testConnection() = 0;
};
