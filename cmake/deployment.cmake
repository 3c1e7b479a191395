# Settings of a deployment: compiled-in defaults, each overridable at run time by an
# environment variable of the same name (see app/core/deployment.h).
set(VELMORA_SYNC_URL "https://127.0.0.1:8443" CACHE STRING "Base address of the sync server")
set(VELMORA_SYNC_CERT "" CACHE STRING "PEM file of the sync server's pinned certificate")
set(VELMORA_RATES_URL "https://open.er-api.com" CACHE STRING "Base address of the exchange-rate service")
set(VELMORA_UPDATE_MANIFEST_URL "" CACHE STRING "Address of the update manifest")
set(VELMORA_INSTALLER_SIGNER "" CACHE STRING "Expected signer key of downloaded installers")
set(VELMORA_ASSISTANT_URL "https://gemini.google.com/app" CACHE STRING "Web address of the assistant")

configure_file(${CMAKE_CURRENT_LIST_DIR}/deployment_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/deployment_settings.h @ONLY)
