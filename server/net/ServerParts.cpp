// The server's parts that a cluster's node serves relayed connections with.
#include "server/cluster/ClusterNode.h"
#include "server/net/ServerImpl.h"

namespace pegloft::server {

TClusterParts TServer::ClusterParts() {
  TImpl& s = *impl_;
  return TClusterParts{s.lobby, s.desk, s, s.roomQuota, s.limits};
}

}  // namespace pegloft::server
