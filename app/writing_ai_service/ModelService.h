#pragma once
// The services a writer can send AI requests to, stored and exchanged by raw value.

#include <QList>
#include <QString>
#include <optional>

#include <quenbar/records.h>

enum class ModelService { quenbar, appleIntelligence, ollama, lmStudio, openAI, anthropic, openRouter };

namespace model_service {

QList<ModelService> all();
// The services the provider picker offers: the on-device model never runs on this
// processor, so it is left out.
QList<ModelService> offered();
QString rawValue(ModelService service);
std::optional<ModelService> fromRawValue(const QString& raw);
QString title(ModelService service);
// The two model servers reached over HTTP on the loopback address.
bool isLocal(ModelService service);
// The services whose text never leaves this computer.
bool onThisComputer(ModelService service);
bool isCloud(ModelService service);
quint16 defaultPort(ModelService service);
std::optional<quenbar::WritingProvider> provider(ModelService service);

}  // namespace model_service
